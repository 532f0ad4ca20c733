#include "combat/ai.h"

#include <cstdarg>
#include <cstdio>

#include "util/console.h"

ai_local Ai_local_info[MAX_OBJECTS];
int Ai_last_missile_camera = -1;

void make_random_vector(vms_vector &vec)
{
	vec.x = (d_rand() - 16384) | 1;
	vec.y = d_rand() - 16384;
	vec.z = d_rand() - 16384;
	vm_vec_normalize(vec);
}

void do_ai_frame(object *obj)
{
	con_printf(CON_DEBUG, "do_ai_frame %d\n", objnum_of(obj));
}

void init_ai_for_ship() {}

// stand-in until the robot AI is built.
int Buddy_objnum = -1;
int Escort_special_goal = -1;
fix64 Buddy_sorry_time = -F1_0;
uint8_t Stolen_items[MAX_STOLEN_ITEMS] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

void create_awareness_event(object *objp, int type)
{
	con_printf(CON_DEBUG, "create_awareness_event %d %d\n", objnum_of(objp), type);
}

void do_ai_robot_hit(object *robot, int type)
{
	con_printf(CON_DEBUG, "do_ai_robot_hit %d %d\n", objnum_of(robot), type);
}

void do_ai_robot_hit_attack(object *robot, object *playerobj, const vms_vector &)
{
	con_printf(CON_DEBUG, "do_ai_robot_hit_attack %d %d\n", objnum_of(robot), objnum_of(playerobj));
}

void ai_do_cloak_stuff()
{
	con_printf(CON_DEBUG, "ai_do_cloak_stuff\n");
}

void buddy_message(const char *format, ...)
{
	char text[200];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof text, format, args);
	va_end(args);
	con_printf(CON_DEBUG, "buddy_message %s\n", text);
}

void detect_escort_goal_accomplished(int index)
{
	con_printf(CON_DEBUG, "detect_escort_goal_accomplished %d\n", index);
}

int attempt_to_steal_item(object *objp, int player_num)
{
	con_printf(CON_DEBUG, "attempt_to_steal_item %d %d\n", objnum_of(objp), player_num);
	return 0;
}

// Stand-ins until the robots' AI is built.
void init_ai_frame() {}
void do_ai_frame_all() {}
void init_ai_objects() {}
void init_robots_for_level() {}
void init_thief_for_level() {}
void ai_reset_all_paths() {}
void ai_init_boss_for_ship() {}

