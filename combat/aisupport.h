#pragma once
// What a robot's frame acts with: turning, moving towards, around and away from the player,
// dodging, the fire timing and bursts, aiming with lead and error, firing its guns in turn,
// melee, and the joints' animation between body states.
#include "combat/ai.h"

struct robot_info;

// True when a gun may fire now.
int ready_to_fire(const robot_info *robptr, const ai_local *ailp);
void set_next_fire_time(object *objp, ai_local *ailp, const robot_info *robptr, int gun_num);
void do_firing_stuff(object *obj, int player_visibility, const vms_vector &vec_to_player);
void ai_do_actual_firing_stuff(object *obj, ai_static *aip, ai_local *ailp, const robot_info *robptr,
                               const vms_vector &vec_to_player, fix dist_to_player, vms_vector &gun_point,
                               int player_visibility, int object_animates, int gun_num);
int maybe_ai_do_actual_firing_stuff(object *obj, const ai_static *aip);
void ai_fire_laser_at_player(object *obj, vms_vector &fire_point, int gun_num, const vms_vector &believed_player_pos);
int lead_player(object *objp, const vms_vector &fire_point, const vms_vector &believed_player_pos, int gun_num,
                vms_vector &fire_vec);
void do_ai_robot_hit_attack(object *robot, object *playerobj, const vms_vector &collision_point);

void move_towards_vector(object *objp, const vms_vector &vec_goal, int dot_based);
void move_towards_player(object *objp, const vms_vector &vec_to_player);
void move_around_player(object *objp, const vms_vector &vec_to_player, int fast_flag);
void move_away_from_player(object *objp, const vms_vector &vec_to_player, int attack_type);
void ai_move_relative_to_player(object *objp, ai_local *ailp, fix dist_to_player, const vms_vector &vec_to_player,
                                fix circle_distance, int evade_only, int player_visibility);
void move_towards_segment_center(object *objp);
void ai_turn_towards_vector(const vms_vector &goal_vector, object *objp, fix rate);

int do_silly_animation(object *objp);
void ai_frame_animation(object *objp);

// Animation state of each body state.
extern const int8_t Ai_state_anim_xlate[AIS_MAX + 1];
