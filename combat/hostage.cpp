/*
 * Credits a picked-up hostage to the local player; during demo playback the sound is skipped while
 * the flash, count and message still happen.
 */
#include "combat/hostage.h"

#include "data/text.h"
#include "util/hudmsg.h"
#include "world/demo_hooks.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/palette_flash.h"
#include "world/player.h"

void hostage_rescue(int)
{
	PALETTE_FLASH_ADD(0, 0, 25);
	++Players[Player_num].hostages_on_board;
	if (Newdemo_state != ND_STATE_PLAYBACK)
		digi_play_sample(SOUND_HOSTAGE_RESCUED, F1_0);
	HUD_init_message(HUD_MSG_GENERAL, "%s", Text_string[TEXT_HOSTAGE_RESCUED]);
}
