#include "combat/hostage.h"

#include "data/text.h"
#include "data/vclip.h"
#include "util/hudmsg.h"
#include "view/objrender.h"
#include "world/demo_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/player.h"

void draw_hostage(object *obj)
{
	const vclip_info &vi = obj->rtype.vclip_info;
	if (vi.vclip_num < 0 || vi.vclip_num >= VCLIP_MAXNUM)
		return;
	const vclip &vc = Vclip[vi.vclip_num];
	if (vi.framenum >= vc.num_frames)
		return;
	draw_object_tmap_rod(obj, vc.frames[vi.framenum], 1);
}

void hostage_rescue(int)
{
	PALETTE_FLASH_ADD(0, 0, 25);
	++Players[Player_num].hostages_on_board;
	if (Newdemo_state != ND_STATE_PLAYBACK)
		digi_play_sample(SOUND_HOSTAGE_RESCUED, F1_0);
	HUD_init_message(HUD_MSG_GENERAL, "%s", Text_string[TEXT_HOSTAGE_RESCUED]);
}
