#pragma once
// Test support for walls, doors and lighting: a built grid mine whose walls are taken into the
// wall table as the level gives them, a fresh object table, a fixed frame time and clips of a
// chosen shape, the sounds started (on a recording back end) and the calls the demo
// requests trace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "call_log.h"
#include "data/text.h"
#include "data/wclip.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "mine_fixture.h"
#include "sound_recording.h"
#include "util/args.h"
#include "util/console.h"
#include "view/hud.h"
#include "world/door.h"
#include "world/gameseg.h"
#include "world/object.h"
#include "world/object_sounds.h"
#include "world/switch.h"
#include "world/wall.h"

namespace wall_test {

// The back end the walls fixture records sounds on while a case runs.
inline sound_test::recording_backend *recorder = nullptr;

constexpr fix F1 = F1_0;
// The first texture of the clips the tests shape: frame k shows texture CLIP_TEXTURE + k.
constexpr int CLIP_TEXTURE = 100;

inline vms_vector units(double x, double y, double z)
{
	return {static_cast<fix>(x * F1), static_cast<fix>(y * F1), static_cast<fix>(z * F1)};
}

// Public, so that the lambdas of case tables reach it.
class walls : public mine_test::mine {
public:
	qtools::grid_level grid;
	sound_test::recording_backend sound;

	// Sounds go to the recorder, with none left linked by another case.
	void SetUp() override
	{
		mine::SetUp();
		recorder = &sound;
		digi_select_backend(&sound);
		digi_init_sounds();
	}
	// Texts of the key and lock messages, as a text table gives them.
	char blue[5] = "BLUE", red[4] = "RED", yellow[7] = "YELLOW", denied[15] = "ACCESS DENIED", locked[25] =
	                                                                                        "Cannot open this door";

	void build(const std::string &description)
	{
		grid = qtools::parse_grid(description);
		ASSERT_EQ(load(grid), 0);
		const qtools::level_layout l = qtools::wall_record_layout();
		Num_walls = static_cast<int>(grid.level.game.walls.size());
		ASSERT_LE(Num_walls, MAX_WALLS);
		for (int i = 0; i < Num_walls; ++i) {
			const qtools::level_record &r = grid.level.game.walls[static_cast<std::size_t>(i)];
			auto v = [&](const char *name) { return r.get(l, name); };
			Walls[i] = {static_cast<int32_t>(v("segnum")), static_cast<int32_t>(v("sidenum")), static_cast<fix>(v("hps")),
			            static_cast<int32_t>(v("linked_wall")), static_cast<uint8_t>(v("type")),
			            static_cast<uint8_t>(v("flags")), static_cast<uint8_t>(v("state")),
			            static_cast<int8_t>(v("trigger")), static_cast<int8_t>(v("clip_num")),
			            static_cast<uint8_t>(v("keys")), static_cast<int8_t>(v("controlling_trigger")),
			            static_cast<int8_t>(v("cloak_value"))};
		}
		// Walls and triggers are taken as the level gives them (version 31 records), the demo
		// requests are traced calls, read from an empty trace; no message is on the HUD; the
		// listener is the ship at the first cell's centre.
		GameArg.DbgVerbosity = CON_DEBUG;
		std::memset(con_buffer, 0, sizeof con_buffer);
		call_log::start();
		HUD_nmessages = 0;
		const qtools::level_layout tl = qtools::trigger_record_layout(31);
		Num_triggers = static_cast<int>(grid.level.game.triggers.size());
		for (int i = 0; i < Num_triggers; ++i) {
			const qtools::level_record &r = grid.level.game.triggers[static_cast<std::size_t>(i)];
			trigger &t = Triggers[i];
			t.type = static_cast<uint8_t>(r.get(tl, "type"));
			t.flags = static_cast<uint8_t>(r.get(tl, "flags"));
			t.num_links = static_cast<int8_t>(r.get(tl, "num_links"));
			t.value = static_cast<fix>(r.get(tl, "value"));
			t.time = static_cast<fix>(r.get(tl, "time"));
			for (int k = 0; k < MAX_WALLS_PER_LINK; ++k) {
				t.seg[k] = static_cast<int16_t>(r.get(tl, "seg", k));
				t.side[k] = static_cast<int16_t>(r.get(tl, "side", k));
			}
		}
		init_objects();
		compute_segment_center(ConsoleObject->pos, &Segments[0]);
		init_stuck_objects();
		digi_init_sounds();
		sound.calls.clear();
		Num_open_doors = 0;
		Num_cloaking_walls = 0;
		FrameTime = F1 / 10;
		Text_string[12] = blue;
		Text_string[13] = red;
		Text_string[14] = yellow;
		Text_string[15] = denied;
		Text_string[152] = locked;
	}

	void TearDown() override
	{
		for (int t : {12, 13, 14, 15, 152})
			Text_string[t] = nullptr;
		digi_init_sounds();
		digi_select_backend(nullptr);
		recorder = nullptr;
		mine::TearDown();
	}

	// Clip n with its frames on the overlay (or the base texture), open sound 140, close sound 141.
	static void shape_clip(int n, int frames, fix play_time, int16_t flags = 0)
	{
		wclip &c = WallAnims[n];
		c.play_time = play_time;
		c.num_frames = static_cast<int16_t>(frames);
		for (int k = 0; k < MAX_CLIP_FRAMES; ++k)
			c.frames[k] = static_cast<int16_t>(CLIP_TEXTURE + k);
		c.open_sound = 140;
		c.close_sound = 141;
		c.flags = flags;
		if (Num_wall_anims <= n)
			Num_wall_anims = n + 1;
	}

	// The clip frame a side shows on its overlay, -1 for another texture.
	static int overlay_frame(int seg, int side)
	{
		const int t = Segments[seg].sides[side].tmap_num2 & 0x3fff;
		return t >= CLIP_TEXTURE && t < CLIP_TEXTURE + MAX_CLIP_FRAMES ? t - CLIP_TEXTURE : -1;
	}

	static wall &wall_on(int seg, int side) { return Walls[Segments[seg].sides[side].wall_num]; }

	static void frames(int n)
	{
		for (int i = 0; i < n; ++i)
			wall_frame_process();
	}

	// An object of the type at the point, in the segment that holds it.
	int place(uint8_t type, const vms_vector &at, fix size = F1, uint8_t id = 0)
	{
		const int seg = find_point_seg(at, 0);
		EXPECT_GE(seg, 0);
		const uint8_t ctype = type == OBJ_WEAPON ? CT_WEAPON : type == OBJ_ROBOT ? CT_AI : CT_NONE;
		return obj_create(type, id, seg, at, nullptr, size, ctype, MT_PHYSICS, RT_NONE);
	}

	// The kept console lines, then the traced calls, that contain the text.
	static std::vector<std::string> console_lines(const std::string &text)
	{
		std::vector<std::string> out;
		for (int i = 0; i < CON_LINES_MAX; ++i) {
			const std::string line = con_buffer[i].line;
			if (line.find(text) != std::string::npos)
				out.push_back(line);
		}
		for (const std::string &line : call_log::lines())
			if (line.find(text) != std::string::npos)
				out.push_back(line);
		return out;
	}
};

// The sounds started since the level was built, in order: "N" for a one-shot of game sound N,
// "N at S:s looping" for a sound linked to a side.
inline std::vector<std::string> side_sounds()
{
	std::vector<std::string> out;
	if (!recorder)
		return out;
	for (const sound_test::recorded_call &c : recorder->calls) {
		if (c.op != "start_sound")
			continue;
		std::string s = std::to_string(digi_unxlat_sound(c.args[0]));
		const int soundobj = c.args[6];
		if (soundobj >= 0 && soundobj < MAX_SOUND_OBJECTS && (SoundObjects[soundobj].flags & SNDOBJ_AT_SIDE))
			s += " at " + std::to_string(SoundObjects[soundobj].link.pos.segnum) + ":" +
			     std::to_string(SoundObjects[soundobj].link.pos.sidenum) + " looping";
		out.push_back(s);
	}
	return out;
}

// Whether a sound of the game sound number is linked to the side.
inline bool linked_at(int soundnum, int segnum, int sidenum)
{
	for (const sound_object &s : SoundObjects)
		if ((s.flags & SNDOBJ_IN_USE) && (s.flags & SNDOBJ_AT_SIDE) && s.link.pos.segnum == segnum &&
		    s.link.pos.sidenum == sidenum && s.soundnum == digi_xlat_sound(soundnum))
			return true;
	return false;
}

inline std::string last_hud_message()
{
	return HUD_nmessages ? HUD_messages[HUD_nmessages - 1].message : "";
}

} // namespace wall_test
