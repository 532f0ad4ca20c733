/*
 * Defines the shared demo state with no demo running and every hook null, so the inline wrappers
 * give their default answers, and finds objects by signature.
 */
#include "world/demo_hooks.h"

#include "world/object.h"

demo_hooks_t demo_hooks{};

int Newdemo_state = ND_STATE_NORMAL;
int Newdemo_vcr_state = 0;
int Newdemo_game_mode = 0;
int Newdemo_show_percentage = 0;
fix64 newdemo_single_frame_time = 0;
int Newdemo_num_written = 0;
uint8_t DemoDoLeft = 0, DemoDoRight = 0;
object *DemoLeftExtra = nullptr, *DemoRightExtra = nullptr;

int newdemo_find_object(int signature)
{
	for (int i = 0; i <= Highest_object_index; ++i)
		if (Objects[i].type != OBJ_NONE && Objects[i].signature == signature)
			return i;
	return -1;
}
