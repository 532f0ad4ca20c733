#pragma once
// Test support for the mine renderer: whole levels from the grid builder with the complete game
// data, whose bitmap archive carries textures of the fixture's own (a flat colour for each side
// direction, a grate, a super-transparent and a plain overlay), a memory canvas with pixels of
// its own, and the recording drawing table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/gamedata.h"
#include "data/piggy.h"
#include "fatal.h"
#include "game/game.h"
#include "graphics/g3_recording.h"
#include "graphics/gr.h"
#include "level_settle.h"
#include "mine_fixture.h"
#include "strip_builder.h"
#include "view/automap.h"
#include "view/render.h"
#include "world/gamesave.h"
#include "world/gameseg.h"
#include "world/lighting.h"
#include "world/mission.h"
#include "world/object.h"
#include "world/wall.h"

namespace render_test {

constexpr fix F1 = F1_0;

// Textures 30 to 35: one flat colour per side direction (-x red, +y green, +x blue, -y yellow,
// +z cyan, -z magenta) in the cube palette.
constexpr int SIDE_TEXTURE = 30;
constexpr int SIDE_COLOR[6] = {180, 30, 5, 210, 35, 185};
// A grate: bars of GRATE_BAR on every eighth row and column, holes between.
constexpr int GRATE_TEXTURE = 40;
constexpr int GRATE_BAR = 235;
// A super-transparent overlay: a white frame, a see-through block in the middle (254), clear
// (255) between them.
constexpr int SUPER_OVERLAY_TEXTURE = 41;
// A plain overlay: a white cross on clear.
constexpr int PLAIN_OVERLAY_TEXTURE = 42;
constexpr int WHITE = 215;
// A texture whose effect clip is 2: drawn additively with the pilot's alpha effects.
constexpr int ADDITIVE_TEXTURE = 142;

// The flat bitmap of a texture, and which texture a drawn bitmap is (-1 another).
inline std::vector<uint8_t> flat(int size, uint8_t color)
{
	return std::vector<uint8_t>(static_cast<std::size_t>(size) * size, color);
}

inline int texture_of(const grs_bitmap *bm)
{
	for (int t = 0; t < NumTextures; ++t)
		if (bm == &GameBitmaps[Textures[t].index])
			return t;
	return -1;
}

// The six side textures on every side of the cells of a description.
inline std::string side_textures(const std::string &cells)
{
	std::string s;
	static const char *const dirs[6] = {"-x", "+y", "+x", "-y", "+z", "-z"};
	for (int k = 0; k < 6; ++k)
		s += "texture " + cells + " " + dirs[k] + " " + std::to_string(SIDE_TEXTURE + k) + "\n";
	return s;
}

class view : public mine_test::mine {
protected:
	static constexpr int W = 400, H = 400;
	std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<std::size_t>(W) * H, 77);
	grs_canvas canvas{};
	grs_screen screen{};
	qtools::level_result written;

	void SetUp() override
	{
		mine::SetUp();
		gr_init_canvas(&canvas, pixels.data(), BM_LINEAR, W, H);
		screen.sc_aspect = F1;
		screen.sc_w = W;
		screen.sc_h = H;
		grd_curcanv = &canvas;
		grd_curscreen = &screen;
		g3_test::calls.clear();
		g3_test::alpha_ref = 0.02f;
		g3_set_draw_ops(&g3_test::recording_ops);
		// The clock restarts with each case: the first view works out its dynamic light afresh.
		dynlight_time = -1;
		std::fill(std::begin(Dynamic_light), std::end(Dynamic_light), g3_lrgb{0, 0, 0});
	}

	void TearDown() override
	{
		g3_set_draw_ops(nullptr);
		grd_curcanv = nullptr;
		grd_curscreen = nullptr;
		for (window_rendered_data &w : Window_rendered_data)
			w = {};
		std::memset(Automap_visited, 0, sizeof Automap_visited);
		Render_depth = MAX_RENDER_SEGS;
		Clear_window = 2;
		free_mission();
		Game_mode = GAME_MODE_OVER;
		mine::TearDown();
	}

	// The data with the fixture's textures and the levels.
	void mount_with_textures(const std::vector<qtools::hog_file> &levels)
	{
		const qtools::ham_data d = qtools::complete_ham();
		std::vector<qtools::pig_bitmap> bitmaps = qtools::referenced_bitmaps(d);
		auto bitmap_of = [&](int texture) -> qtools::pig_bitmap & {
			return bitmaps[static_cast<std::size_t>(d.textures[static_cast<std::size_t>(texture)] - 1)];
		};
		for (int k = 0; k < 6; ++k)
			bitmap_of(SIDE_TEXTURE + k).pixels = flat(64, static_cast<uint8_t>(SIDE_COLOR[k]));
		qtools::pig_bitmap &grate = bitmap_of(GRATE_TEXTURE);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
				grate.pixels[static_cast<std::size_t>(y) * 64 + x] = y % 8 && x % 8 ? 255 : GRATE_BAR;
		grate.flags |= 1;
		qtools::pig_bitmap &super = bitmap_of(SUPER_OVERLAY_TEXTURE);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x) {
				const bool frame = x < 2 || y < 2 || x > 61 || y > 61, middle = x >= 16 && x < 48 && y >= 16 && y < 48;
				super.pixels[static_cast<std::size_t>(y) * 64 + x] = frame ? WHITE : middle ? 254 : 255;
			}
		super.flags |= 2;
		qtools::pig_bitmap &plain = bitmap_of(PLAIN_OVERLAY_TEXTURE);
		for (int y = 0; y < 64; ++y)
			for (int x = 0; x < 64; ++x)
				plain.pixels[static_cast<std::size_t>(y) * 64 + x] = (x >= 28 && x < 36) || (y >= 28 && y < 36) ? WHITE : 255;
		plain.flags |= 1;
		std::vector<qtools::hog_file> files = {
			{"quelvor2.ham", qtools::write_ham(d).bytes},
			{"quelvor2.s22", qtools::write_sound_archive(qtools::referenced_sounds(d)).bytes},
			{"groupa.pig", qtools::write_pig(bitmaps).bytes},
		};
		files.insert(files.end(), levels.begin(), levels.end());
		put("data.hog", qtools::hog_archive(files));
		ASSERT_TRUE(PHYSFS_mount((root + "data.hog").c_str(), nullptr, 1));
		ASSERT_EQ(fatal_message_of([] {
			gamedata_init();
			piggy_init_pigfile("groupa.pig");
		}), "");
	}

	// The level settled, written, mounted and loaded whole; the viewer is object 0, the player.
	void load_grid(qtools::grid_level g)
	{
		qtools::settle_level(g.level, qtools::complete_ham());
		written = g.write();
		mount_with_textures({{"test.rl2", written.bytes}});
		init_objects();
		int result = 99;
		ASSERT_EQ(fatal_message_of([&] { result = load_level("test.rl2"); }), "");
		ASSERT_EQ(result, 0);
		ConsoleObject = Viewer = &Objects[0];
	}

	// A description with a player start in its first cell.
	void load_description(const std::string &cells_and_more, const std::string &first_cell)
	{
		load_grid(qtools::parse_grid(cells_and_more + "object " + first_cell + " player\n"));
	}

	// The eye at a point (units), looking along the matrix of the angles.
	static void place_viewer(double x, double y, double z, const vms_angles &angles = {0, 0, 0})
	{
		object &v = *Viewer;
		v.pos = {static_cast<fix>(x * F1), static_cast<fix>(y * F1), static_cast<fix>(z * F1)};
		vm_angles_2_matrix(v.orient, angles);
		const int seg = find_point_seg(v.pos, v.segnum);
		if (seg != -1 && seg != v.segnum)
			obj_relink(objnum_of(&v), seg);
	}

public:
	static void place_viewer_at(double x, double y, double z, const vms_angles &angles)
	{
		place_viewer(x, y, z, angles);
	}

protected:
	// One view of the main window, recorded.
	void draw()
	{
		g3_test::calls.clear();
		update_rendered_data(0, Viewer, 0, 0);
		ASSERT_EQ(fatal_message_of([] { render_frame(0, 0); }), "");
	}

	// A view for drawing sides and faces by hand: a 3D frame from the eye, a fresh frame stamp,
	// every vertex of the mine rotated; nothing recorded yet.
	static void begin_view(const vms_vector &eye, const vms_matrix &m = vmd_identity_matrix)
	{
		g3_start_frame();
		g3_set_view_matrix(eye, m, Render_zoom);
		Viewer_eye = eye;
		render_start_frame();
		for (int s = 0; s <= Highest_segment_index; ++s)
			rotate_list(MAX_VERTICES_PER_SEGMENT, Segments[s].verts);
		g3_test::calls.clear();
	}

	static vms_vector units(double x, double y, double z)
	{
		return {static_cast<fix>(x * F1), static_cast<fix>(y * F1), static_cast<fix>(z * F1)};
	}

	static std::vector<int> listed()
	{
		return {Render_list, Render_list + N_render_segs};
	}
	static std::vector<int> depths()
	{
		return {Seg_depth, Seg_depth + N_render_segs};
	}
	static const render_rect &window_of(int segnum)
	{
		return render_windows[render_pos[segnum]];
	}

	std::vector<g3_test::draw_call> drawn(g3_test::call_kind k) const
	{
		std::vector<g3_test::draw_call> r;
		for (const g3_test::draw_call &c : g3_test::calls)
			if (c.kind == k)
				r.push_back(c);
		return r;
	}

	uint8_t pixel(int x, int y) const
	{
		return pixels[static_cast<std::size_t>(y) * W + x];
	}
};

} // namespace render_test

inline std::ostream &operator<<(std::ostream &os, const render_rect &r)
{
	return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bot << ")";
}
