// make_seeds DIR: the starting inputs of the fuzz targets, written by our data writers into
// DIR/<target>/<name>, each framed as its target reads it (the mode bytes the target's own
// comment describes, then the file). Whole files let mutations start at the readers' depth.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ai_block_writer.h"
#include "demodata.h"
#include "font_file.h"
#include "game_message_writer.h"
#include "grid_builder.h"
#include "ham_writer.h"
#include "hmp_writer.h"
#include "iff_file.h"
#include "le_bytes.h"
#include "level_settle.h"
#include "model_assembler.h"
#include "mve_writer.h"
#include "pcx_file.h"
#include "pilot_writer.h"
#include "savegame_writer.h"
#include "record_writer.h"
#include "pig_writer.h"
#include "q1_texture_list.h"
#include "q1pig_writer.h"
#include "extra_data_writer.h"
#include "rle_codec.h"
#include "sound_writer.h"
#include "text_table.h"
#include "tof_writer.h"

namespace {

using namespace qtools;

struct seed {
	std::string target, name, bytes;
};

std::string byte(int b)
{
	return std::string(1, static_cast<char>(b));
}

std::string text(const bytes &b)
{
	return {b.begin(), b.end()};
}

mvec v(double x, double y, double z)
{
	return {fx(x), fx(y), fx(z)};
}

// Byte code with every kind of operation: points, flat and textured polygons, a sort normal, a
// sub-object with one of its own, a rod and a glow.
assembled_model every_operation()
{
	model_stream half = box(v(-1, -1, 1), v(1, 1, 3), {true, 1}, 8);
	model_stream s = box(v(-1, -1, -1), v(1, 1, 1), {false, 0x7c1f});
	s.glow(1)
		.sort_normal(v(0, 0, -1), v(0, 0, 0), half, pyramid(fx(1), fx(2), {false, 0x03e0}, 20))
		.sub_object(1, v(0, 2, 0), pyramid(fx(0.5), fx(1), {true, 0}, 30).sub_object(2, v(1, 0, 0), box(v(0, 0, 0), v(1, 1, 1), {true, 1}, 40)))
		.rod(1, v(0, 1, 0), 0x1000, v(0, -1, 0), 0x2000);
	return assemble(s);
}

// Boxes each inside the one before: sub-objects as deep as a model may nest them.
assembled_model chain(int depth)
{
	model_stream tree = box(v(-1, -1, -1), v(1, 1, 1), {true, 0, true});
	for (int level = 0; level < depth; level++) {
		model_stream parent = box(v(-1, -1, -1), v(1, 1, 1), {true, 1, true});
		parent.sub_object(static_cast<uint16_t>(depth - level), v(0, 0, 3), tree);
		tree = parent;
	}
	return assemble(tree);
}

std::vector<seed> model_seeds()
{
	// Byte code: the target's own model as it is, and whole streams of other shapes.
	std::vector<seed> out = {{"fuzz_model", "base", byte(1)}, {"fuzz_model", "chain", byte(0) + chain(4).bytes}};

	// Model files: the target's own robot file of each version as it is, with and without a
	// robot type, and whole files of other models.
	for (int version : {6, 7, 8}) {
		const std::string v_name = "_v" + std::to_string(version);
		const int k = version - 6;
		out.push_back({"fuzz_tof", "robot" + v_name, byte(1 | k << 1) + byte(2)});
		out.push_back({"fuzz_tof", "robot_type" + v_name, byte(9 | k << 1) + byte(2)});
		out.push_back({"fuzz_tof", "every_operation" + v_name,
		               byte(0) + byte(2) + write_tof(version, tof_model_chunks(every_operation(), version, fx(3), 2)).bytes});
		out.push_back({"fuzz_tof", "chain" + v_name,
		               byte(0) + byte(2) + write_tof(version, tof_model_chunks(chain(4), version, fx(15), 2)).bytes});
	}
	return out;
}

std::vector<seed> archive_seeds()
{
	std::vector<seed> out;
	// Game data: the target's two smallest files as they are, and whole files.
	out.push_back({"fuzz_ham", "minimal_v3", byte(1)});
	out.push_back({"fuzz_ham", "minimal_v2", byte(3)});
	for (int version : {1, 2, 3})
		out.push_back({"fuzz_ham", "whole_v" + std::to_string(version), byte(0) + write_ham(minimal_ham(version)).bytes});

	// Bitmap archives: every coding and animation frames, paged through caches that flush, with
	// "-lowmem" substitutes, and switched to as a second archive.
	const std::vector<pig_bitmap> bitmaps = {
		{.name = "rock", .width = 5, .height = 3, .flags = 0x01, .avg_color = 9, .pixels = pattern_pixels(5, 3, 1)},
		{.name = "door", .frame = 0, .width = 16, .height = 16, .pixels = pattern_pixels(16, 16, 2), .coding = pig_coding::rle},
		{.name = "door", .frame = 1, .width = 16, .height = 16, .pixels = pattern_pixels(16, 16, 3), .coding = pig_coding::rle},
		{.name = "wall", .width = 300, .height = 2, .pixels = pattern_pixels(300, 2, 4), .coding = pig_coding::rle_big},
		{.name = "tall", .width = 1, .height = 40, .pixels = pattern_pixels(1, 40, 5)},
		{.name = "empty", .pixels = {}},
	};
	const std::string pig = write_pig(bitmaps).bytes;
	for (const auto &[name, mode] : {std::pair{"large_cache", 0x07}, {"small_cache", 0x03}, {"low_memory", 0x0f},
	                                 {"switched", 0x17}})
		out.push_back({"fuzz_pig", name, byte(mode) + pig});

	// Sounds: a sound archive and a table as the demo game data carries it, with alternates.
	const std::vector<sound_sample> sounds = {{"laser", numbered_tone(0, 100)},
	                                          {"explode1", numbered_tone(1, 257)},
	                                          {"click", numbered_tone(2, 1)},
	                                          {"silent", {}},
	                                          {"door", numbered_tone(4, 33)}};
	const std::string alternates = byte(0) + byte(9) + byte(1) + byte(7) + byte(3) + byte(4) + byte(5) + byte(1);
	out.push_back({"fuzz_sounds", "archive", byte(2) + alternates + write_sound_archive(sounds).bytes});
	out.push_back({"fuzz_sounds", "archive_low_memory", byte(3) + alternates + write_sound_archive(sounds).bytes});
	out.push_back({"fuzz_sounds", "table", byte(0) + alternates + write_sound_table(sounds, 0).bytes});
	out.push_back({"fuzz_sounds", "table_low_memory", byte(1) + alternates + write_sound_table(sounds, 0).bytes});
	return out;
}

std::vector<seed> picture_seeds()
{
	std::vector<seed> out;
	// Fonts of every kind.
	const std::pair<const char *, font_kind> kinds[] = {{"fixed", font_kind::fixed},
	                                                    {"proportional", font_kind::proportional},
	                                                    {"kerned", font_kind::kerned},
	                                                    {"color", font_kind::color}};
	for (const auto &[name, kind] : kinds)
		out.push_back({"fuzz_font", name, write_font_file(design_font(kind))});

	// Pictures with runs, lone pixels and values that need a count byte.
	for (const auto &[w, h] : {std::pair{1, 1}, {37, 23}, {64, 48}}) {
		pcx_picture p;
		p.width = w;
		p.height = h;
		p.pixels = pattern_pixels(w, h, w + h);
		for (int i = 0; i < 768; i++)
			p.palette[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7);
		out.push_back({"fuzz_pcx", std::to_string(w) + "x" + std::to_string(h), write_pcx(p)});
	}

	// Coded blocks: the width less one in 9 bits, the height in the next 6, the big flag.
	for (const auto &[w, h, big] : {std::tuple{16, 8, false}, {300, 5, true}, {1, 63, false}}) {
		const std::string size = byte((w - 1) & 0xff) + byte((w - 1) >> 8 | h << 1) + byte(big);
		out.push_back({"fuzz_rle", std::to_string(w) + "x" + std::to_string(h),
		               size + text(rle_encode_block(pattern_pixels(w, h, h), w, h, big))});
	}
	return out;
}

std::vector<seed> mine_seeds()
{
	// The target's own levels as they are, and a larger mine whole in each form.
	std::vector<seed> out;
	for (int k = 0; k < 8; k++)
		out.push_back({"fuzz_mine", "level_" + std::to_string(k), byte(1 | k << 1)});
	for (const auto &[k, form] : {std::pair{4, mine_form::current}, {7, mine_form::old}}) {
		grid_level g = parse_grid(R"(
			seed 11
			cells 0..3 0..1 0
			cells 3 2..3 0..1
			door 1 0 0 +x
			door 3 2 0 +y
			exit 3 3 1 +y
			special 0 1 0 energy
			matcen 2 1 0
			move 1 1 1 1 1 0
			texture 2 0 0 all 7 0x4002
		)");
		g.level.header.version = 8;
		g.level.form = form;
		out.push_back({"fuzz_mine", form == mine_form::old ? "whole_old" : "whole", byte(k << 1) + g.write().bytes});
	}
	return out;
}

std::vector<seed> level_seeds()
{
	// Whole level files: the target's own eight as they are, and a larger one whole, settled
	// against the complete game data as the target's are.
	std::vector<seed> out;
	for (int k = 0; k < 8; k++)
		out.push_back({"fuzz_level", "level_" + std::to_string(k), byte(1 | k << 1)});
	grid_level g = parse_grid(R"(
		version 8
		gamedata 31
		seed 5
		cells 0..4 0 0
		cells 2 1..2 0
		door 1 0 0 +x clip 1
		trigger 2 1 0 +y open_door link 1 0 0 +x
		reactor_link 1 0 0 +x
		exit 4 0 0 +x
		special 0 0 0 energy
		matcen 2 2 0
		object 0 0 0 player
		object 3 0 0 robot id 2
		object 2 1 0 powerup id 13 vclip_num 63
		object 4 0 0 reactor model_num 80
	)");
	settle_level(g.level, complete_ham());
	out.push_back({"fuzz_level", "whole", byte(0) + g.write().bytes});
	return out;
}

std::vector<seed> media_seeds()
{
	std::vector<seed> out;
	// Songs whole (even first byte), with and without their loop marks.
	for (const auto &[name, loop] : {std::pair{"song", false}, {"song_looped", true}}) {
		const std::string song = hmp_file(demo_song(3, 2, 19, 33, loop));
		out.push_back({"fuzz_hmp", name, byte(0) + song});
		out.push_back({"fuzz_hmp2mid", name, byte(0) + song});
	}

	// Movies: the target's own four as they are, with sound, and small whole ones (odd first
	// byte) of each colour depth with their sound.
	for (int k = 0; k < 4; k++)
		out.push_back({"fuzz_mve", "base_" + std::to_string(k), byte(k << 1 | 8)});
	for (bool sixteen : {false, true}) {
		mve_movie m;
		m.width = 32;
		m.height = 16;
		m.truecolor = sixteen;
		m.mode = mve_encoding_mode::coverage;
		m.coverage_frames = 4;
		m.palette.assign(768, 21);
		m.palette_changes[2] = std::vector<uint8_t>(768, 40);
		m.audio = mve_audio_spec{22050, true, sixteen, sixteen};
		for (int f = 0; f < 4; ++f) {
			mve_audio_frame a;
			for (int i = 0; i < 32; ++i)
				a.samples.push_back(static_cast<int16_t>(i * 500 - f * 700));
			m.audio_frames.push_back(a);
		}
		out.push_back({"fuzz_mve", sixteen ? "whole_16_bit" : "whole_8_bit", byte(1 | 8) + write_mve(m).bytes});
	}
	return out;
}

std::vector<seed> first_game_seeds()
{
	std::vector<seed> out;
	// The first game's archive: at its own length (choice 63), and behind the target's own data
	// start and texture table (bit 0x40), which it puts before the input; looking up either name.
	std::vector<pig_bitmap> bitmaps;
	int seed_number = 1;
	for (const char *name : {"rock", "grate", "door", "metl", "lava", "watr"})
		bitmaps.push_back({.name = name, .width = 64, .height = 64, .pixels = pattern_pixels(64, 64, seed_number++),
		                   .coding = seed_number % 2 ? pig_coding::rle : pig_coding::plain});
	out.push_back({"fuzz_q1pig", "own_length", byte(0x3f) + write_q1_pig(bitmaps).bytes});
	out.push_back({"fuzz_q1pig", "own_length_grate", byte(0xbf) + write_q1_pig(bitmaps).bytes});
	q1_pig_options behind;
	behind.data_start = 1608;
	out.push_back({"fuzz_q1pig", "behind_the_texture_table", byte(0x7f) + write_q1_pig(bitmaps, behind).bytes.substr(1608)});

	// Its texture list, plain and scrambled, over the target's own archive names.
	q1_texture_list list;
	list.other_section("$SOUNDS", {"laser.raw"});
	list.textures({"rock.bbm", "grate", "LongName.bbm", "unknown.bbm", "door"});
	list.clip("$ECLIP", "a.abm");
	list.clip("$WCLIP", "b.abm");
	list.line("x = 5 ; a line of its own");
	out.push_back({"fuzz_q1tbl", "plain", byte(0) + list.text()});
	out.push_back({"fuzz_q1tbl", "plain_crlf", byte(0) + list.text(true)});
	if (const std::optional<std::string> scrambled = list.scrambled())
		out.push_back({"fuzz_q1tbl", "scrambled", byte(1) + *scrambled});

	// Stored objects: each of the target's four records as it is, in both byte orders, to slots
	// of their own; and compact positions of both kinds.
	for (int k = 0; k < 4; k++)
		for (int swap : {0, 8})
			out.push_back({"fuzz_object_records", "record_" + std::to_string(k) + (swap ? "_swapped" : ""),
			               byte(4 | swap | k << 4) + byte(3 + k)});
	out.push_back({"fuzz_object_records", "shortpos", byte(1) + byte(1) + std::string(23, '\0')});
	out.push_back({"fuzz_object_records", "quaternionpos", byte(2) + byte(1) + std::string(40, '\0')});
	return out;
}

std::vector<seed> picture_file_seeds()
{
	// Pictures of both forms, coded and plain, with a mask plane or a transparent colour.
	std::vector<seed> out;
	struct form {
		const char *name;
		iff_kind kind;
		int planes, masking;
		bool compressed;
	};
	const form forms[] = {{"ilbm_8_planes", iff_kind::ilbm, 8, 0, true},
	                      {"ilbm_5_planes_masked", iff_kind::ilbm, 5, 1, false},
	                      {"pbm_transparent", iff_kind::pbm, 8, 2, true},
	                      {"pbm_plain", iff_kind::pbm, 8, 0, false}};
	for (const form &f : forms) {
		iff_picture p;
		p.kind = f.kind;
		p.width = 37;
		p.height = 11;
		p.planes = f.planes;
		p.masking = f.masking;
		p.transparent_color = 3;
		p.compressed = f.compressed;
		p.pixels = pattern_pixels(p.width, p.height, 4);
		for (uint8_t &px : p.pixels)
			px = static_cast<uint8_t>(px % (1 << f.planes));
		if (f.masking == 1)
			for (int i = 0; i < p.width * p.height; i++)
				p.mask.push_back(static_cast<uint8_t>(i % 5 != 0));
		for (int c = 0; c < 1 << f.planes; c++)
			p.colors.push_back({static_cast<uint8_t>(c * 3), static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c * 7)});
		out.push_back({"fuzz_iff", f.name, write_iff(p)});
	}
	return out;
}

std::vector<seed> ai_block_seeds()
{
	// The saved AI block in each of its forms by version, and once big-endian.
	std::vector<seed> out;
	const ai_block_values v = sample_ai_block();
	for (int version : {7, 14, 15, 22})
		out.push_back({"fuzz_ai_block", "version" + std::to_string(version),
		               std::string(1, static_cast<char>(version)) + write_ai_block(v, version)});
	out.push_back({"fuzz_ai_block", "version22_swapped", std::string(1, static_cast<char>(22 | 0x80)) + write_ai_block(v, 22, true)});
	return out;
}

std::vector<seed> wall_record_seeds()
{
	// Saved walls, active doors, cloaking walls and triggers, a few records each, in both byte
	// orders (the byte-swapped ones written as such by reversing each field).
	auto be = [](std::string le, const std::vector<int> &widths) {
		std::string out;
		std::size_t at = 0;
		while (at < le.size())
			for (int w : widths) {
				std::string field = le.substr(at, static_cast<std::size_t>(w));
				out.append(field.rbegin(), field.rend());
				at += static_cast<std::size_t>(w);
			}
		return out;
	};
	std::string walls, doors, cloaks, triggers;
	for (int i = 0; i < 8; i++) {
		level_record w;
		w.set("segnum", i).set("sidenum", i % 6).set("hps", 100 << 16).set("type", 1 + i % 5).set("clip_num", i % 3);
		walls += level_record_bytes(wall_record_layout(), w);
	}
	for (int i = 0; i < 3; i++) {
		put_le32(doors, 1 + i % 2);
		for (int k = 0; k < 4; k++)
			put_le16(doors, static_cast<uint32_t>(k < 2 ? i + k : -1));
		put_le32(doors, static_cast<uint32_t>(i << 14));
	}
	put_le16(cloaks, 4);
	put_le16(cloaks, 5);
	for (int k = 0; k < 9; k++)
		put_le32(cloaks, static_cast<uint32_t>(k << 13));
	for (int i = 0; i < 4; i++) {
		level_record t;
		t.set("type", i).set("num_links", 2).set("value", 1 << 16).set("seg", std::vector<int64_t>{1, 2}).set("side", std::vector<int64_t>{3, 4});
		triggers += level_record_bytes(trigger_record_layout(31), t);
	}
	const std::vector<int> wall_fields = {4, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1}, door_fields = {4, 2, 2, 2, 2, 4},
	                       cloak_fields = {2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4}, trigger_fields = {1, 1, 1, 1, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
	std::vector<seed> out;
	const std::tuple<const char *, int, const std::string *, const std::vector<int> *> kinds[] = {
		{"walls", 0, &walls, &wall_fields}, {"doors", 1, &doors, &door_fields}, {"cloaking_walls", 2, &cloaks, &cloak_fields},
		{"triggers", 3, &triggers, &trigger_fields}};
	for (const auto &[name, k, bytes, fields] : kinds) {
		out.push_back({"fuzz_wall_records", name, byte(k | 1 << 3) + *bytes});
		out.push_back({"fuzz_wall_records", std::string(name) + "_swapped", byte(k | 4 | 1 << 3) + be(*bytes, *fields)});
	}
	return out;
}

std::vector<seed> expl_wall_seeds()
{
	// Ten saved exploding walls, some free, one past the mine, in both byte orders.
	std::string le, be;
	for (int i = 0; i < 10; i++)
		for (const int32_t v : {i % 3 == 0 ? -1 : i * 11, i % 6, i << 12}) {
			put_le32(le, static_cast<uint32_t>(v));
			for (int k = 3; k >= 0; --k)
				be += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff);
		}
	return {{"fuzz_expl_wall", "ten", byte(10 << 1) + le}, {"fuzz_expl_wall", "ten_swapped", byte(10 << 1 | 1) + be},
	        {"fuzz_expl_wall", "cut", byte(4 << 1) + le.substr(0, 30)}};
}

std::vector<seed> station_block_seeds()
{
	// Three stations, two robot makers and the reactor's sides, in both byte orders.
	auto be = [](std::string le, const record_layout &layout) {
		std::vector<int> widths;
		for (const record_field &f : layout)
			for (int k = 0; k < f.count; ++k)
				widths.push_back(field_size(f.kind));
		for (std::size_t at = 0, i = 0; at < le.size(); at += static_cast<std::size_t>(widths[i]), i = (i + 1) % widths.size())
			std::reverse(le.begin() + static_cast<long>(at), le.begin() + static_cast<long>(at) + widths[i]);
		return le;
	};
	const record_layout sl = station_layout(), ml = robot_maker_layout(), cl = reactor_sides_layout();
	std::vector<record_values> stations, makers;
	for (int i = 0; i < 3; i++) {
		record_values v = zero_values(sl);
		set_value(v, sl, "type", 1 + i);
		set_value(v, sl, "segnum", 2 * i);
		set_value(v, sl, "capacity", 100 << 16);
		set_value(v, sl, "max_capacity", 100 << 16);
		stations.push_back(v);
	}
	for (int i = 0; i < 2; i++) {
		record_values v = zero_values(ml);
		set_values(v, ml, "robot_flags", {1 << i, 0});
		set_value(v, ml, "hit_points", 500 << 16);
		set_value(v, ml, "interval", 5 << 16);
		set_value(v, ml, "segnum", 4 + i);
		set_value(v, ml, "fuelcen_num", i);
		makers.push_back(v);
	}
	record_values sides = zero_values(cl);
	set_value(sides, cl, "num_links", 3);
	set_values(sides, cl, "seg", {1, 2, 3});
	set_values(sides, cl, "side", {0, 4, 5});
	const std::string s = write_records(sl, stations), m = write_records(ml, makers), c = write_records(cl, {sides});
	return {{"fuzz_station_blocks", "stations", byte(0) + byte(3) + s},
	        {"fuzz_station_blocks", "stations_swapped", byte(4) + byte(3) + be(s, sl)},
	        {"fuzz_station_blocks", "makers", byte(1) + byte(2) + m},
	        {"fuzz_station_blocks", "makers_swapped", byte(1 | 4) + byte(2) + be(m, ml)},
	        {"fuzz_station_blocks", "sides", byte(2) + byte(1) + c},
	        {"fuzz_station_blocks", "sides_swapped", byte(2 | 4) + byte(1) + be(c, cl)}};
}

std::vector<seed> text_seeds()
{
	const demo_manifest m = make_demo_manifest();
	return {{"fuzz_text", "demo_plain", "p" + demo_text_table(m)}, {"fuzz_text", "demo_scrambled", "s" + demo_text_table(m, true)}};
}

std::vector<seed> render_seeds()
{
	// The target's own levels as they are, and a corridor whole.
	std::vector<seed> out;
	for (int k = 0; k < 2; k++)
		out.push_back({"fuzz_render", "level_" + std::to_string(k), byte(1 | k << 1)});
	grid_level g = parse_grid(R"(
		cells 0..3 0 0
		wall 2 0 0 +x closed
		object 0 0 0 player
		object 2 0 0 robot id 1
	)");
	settle_level(g.level, complete_ham());
	out.push_back({"fuzz_render", "whole", byte(0) + g.write().bytes});
	return out;
}

std::vector<seed> extra_data_seeds()
{
	const ham_data d = minimal_ham(3);
	std::vector<seed> out;
	std::vector<pig_bitmap> bitmaps = {{.name = "a", .width = 8, .height = 8, .pixels = pattern_pixels(8, 8, 1)},
	                                   {.name = "b", .width = 16, .height = 4, .pixels = pattern_pixels(16, 4, 2), .coding = pig_coding::rle}};
	out.push_back({"fuzz_pog", "two", write_pog({2, 4}, bitmaps).bytes});
	out.push_back({"fuzz_pog", "empty", write_pog({}, {}).bytes});

	hxm_file h;
	h.robots = {{0, d.robots[0]}};
	h.joints = {{0, d.joints[0]}};
	h.models = {{0, d.models[0], 0, 0}};
	h.obj_bitmaps = {{1, 1}};
	h.obj_bitmap_ptrs = {{1, 0}};
	out.push_back({"fuzz_hxm", "every_table", write_hxm(h)});

	mission_ham m;
	m.weapons = {d.weapons[0]};
	m.robots = {d.robots[0]};
	m.joints = {d.joints[0]};
	m.models = {d.models[0]};
	m.dying_models = {-1};
	m.dead_models = {-1};
	m.obj_bitmaps = {1};
	m.obj_bitmap_ptrs = {0};
	out.push_back({"fuzz_mission_ham", "kind_1", byte(0) + write_mission_ham(m)});
	m.kind = 2;
	out.push_back({"fuzz_mission_ham", "kind_2", byte(1) + write_mission_ham(m)});
	return out;
}

// Pilot files of every version in both byte orders, an options file and a netgame profile.
std::vector<seed> pilot_seeds()
{
	std::vector<seed> out;
	for (int version = 17; version <= 24; ++version) {
		const pilot_file f = write_pilot_file(sample_pilot(), version);
		out.push_back({"fuzz_pilot_files", "plr_v" + std::to_string(version), byte(0) + f.bytes});
		out.push_back({"fuzz_pilot_files", "plr_v" + std::to_string(version) + "_swapped", byte(0) + swap_pilot_file(f)});
	}
	out.push_back({"fuzz_pilot_files", "plx", byte(1) + sample_pilot_options()});
	out.push_back({"fuzz_pilot_files", "plx_crlf", byte(1) + sample_pilot_options("\r\n")});
	out.push_back({"fuzz_pilot_files", "ngp", byte(2) + sample_netgame_profile()});
	return out;
}

// The control reader's input: bindings and settings as a pilot file holds them, then events of
// seven bytes (type, six of payload): a key held and let go, idle frames, mouse and joystick
// motion, once in flight and once in the automap (bit 7).
std::vector<seed> controls_seeds()
{
	auto le32 = [](std::string &out, uint32_t v) {
		for (int k = 0; k < 4; ++k)
			out += static_cast<char>((v >> (8 * k)) & 0xff);
	};
	auto le16 = [](std::string &out, uint16_t v) {
		out += static_cast<char>(v & 0xff);
		out += static_cast<char>(v >> 8);
	};
	std::vector<seed> out;
	for (int mouse_flight : {0, 1}) {
		std::string s;
		for (int i = 0; i < 60; ++i)
			s += static_cast<char>(0x10 + i);  // keyboard
		s += std::string(120, static_cast<char>(0xff));  // joystick and mouse unbound
		for (int i = 0; i < 30; ++i)
			s += static_cast<char>(0x02 + i % 10);
		s += byte(mouse_flight ? 2 : 0) + byte(mouse_flight) + byte(0);
		for (int i = 0; i < 23; ++i)
			le32(s, i >= 11 && i < 17 ? 0 : 8);  // keyboard and joystick sensitivities, dead zones, mouse
		le32(s, 0);                    // the mouse's flight dead zone
		le32(s, 2184);                 // the frame time
		constexpr int IDLE = 0, JOYSTICK_MOVED = 4, MOUSE_MOVED = 8, KEY_COMMAND = 9, KEY_RELEASE = 10;
		auto key = [&](int type, uint32_t code, int automap) {
			s += byte(type | automap << 7);
			le32(s, code);
			s += std::string(2, '\0');
		};
		auto motion = [&](int type, int16_t a, int16_t b, int16_t c) {
			s += byte(type);
			le16(s, static_cast<uint16_t>(a));
			le16(s, static_cast<uint16_t>(b));
			le16(s, static_cast<uint16_t>(c));
		};
		key(KEY_COMMAND, 0x10, 0);
		key(IDLE, 0, 0);
		motion(MOUSE_MOVED, 5, -3, 1);
		motion(JOYSTICK_MOVED, 1, 100, 0);
		key(KEY_RELEASE, 0x10, 0);
		key(KEY_COMMAND, 0x11, 1);
		out.push_back({"fuzz_controls", mouse_flight ? "mouse_flight" : "keys", s});
	}
	return out;
}

// Each of the four messages, the bad ones too: a count at its ends, a player past the table.
std::vector<seed> lives_seeds()
{
	auto msg = [](std::initializer_list<int> bytes) {
		std::string s;
		for (int b : bytes)
			s += static_cast<char>(b);
		return s;
	};
	return {{"fuzz_lives_messages", "single", msg({0, 1, 3, 0, 85, 84, 86, 5, 87, 0})},
	        {"fuzz_lives_messages", "network", msg({0x07, 4, 0, 1, 85, 87, 3, 87, 12, 84, 86})},
	        {"fuzz_lives_messages", "full_count", msg({0x01, 2, 255, 0, 84, 87})}};
}

// One message of every type from player 1 in a game of three, named as its sender where the
// type names one; then payloads of several messages, one cut short, one in the exit sequence
// and the host's own messages.
std::vector<seed> game_message_seeds()
{
	const std::string from_player_1 = byte(0) + byte(3) + byte(1) + byte(0);
	std::vector<seed> out;
	for (int type = 0; type < qtools::GAME_MESSAGE_TYPES; ++type) {
		std::string msg;
		if (qtools::game_message_length(type) < 1) {
			msg = byte(type) + std::string(4, '\0');
		} else {
			qtools::game_message m(type);
			if (type == 38 || type == 54)
				m.le16(2, 1);
			else if (qtools::game_message_length(type) > 1)
				m.u8(1, 1);
			msg = m.bytes();
		}
		out.push_back({"fuzz_multi_bigdata", "type_" + std::to_string(type), from_player_1 + msg});
	}
	const std::string three = qtools::game_message(0).u8(1, 1).bytes() + qtools::game_message(2).u8(1, 1).bytes() +
	                          qtools::game_message(8).u8(1, 1).bytes();
	out.push_back({"fuzz_multi_bigdata", "three_in_order", from_player_1 + three});
	out.push_back({"fuzz_multi_bigdata", "cut_short", from_player_1 + three.substr(0, three.size() - 2)});
	const std::string late = qtools::game_message(42).le32(1, 0x50000).bytes() +
	                         qtools::game_message(65).u8(1, 1).u8(2, 1).bytes() + qtools::game_message(84).bytes();
	out.push_back({"fuzz_multi_bigdata", "exit_sequence", byte(1) + byte(3) + byte(1) + byte(0) + late});
	const std::string host = qtools::game_message(43).u8(1, 5).u8(2, 3).bytes() +
	                         qtools::game_message(46).u8(1, 2).bytes() +
	                         qtools::game_message(47).u8(1, 2).le32(2, 0x10).bytes() +
	                         qtools::game_message(83).u8(1, 2).le32(2, 0x2).bytes();
	out.push_back({"fuzz_multi_bigdata", "from_host", byte(0) + byte(3) + byte(0) + byte(1) + host});
	return out;
}

} // namespace
// Saved games of every version the reader takes, both byte orders, single and cooperative, for a
// level of three segments (first byte: highest segment 2, cooperative bit).
std::vector<seed> saved_game_seeds()
{
	std::vector<seed> out;
	for (int version = 20; version <= 23; ++version)
		for (bool big : {false, true})
			for (bool coop : {false, true}) {
				const std::string name = "v" + std::to_string(version) + (big ? "_big" : "") + (coop ? "_coop" : "");
				out.push_back({"fuzz_saved_game", name, byte(2 << 1 | (coop ? 1 : 0)) + write_save(sample_save(version, big, coop)).bytes});
			}
	return out;
}

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: make_seeds DIR\n");
		return 2;
	}
	try {
		std::vector<seed> all;
		for (auto part : {model_seeds, archive_seeds, picture_seeds, picture_file_seeds, mine_seeds, level_seeds,
		                   media_seeds, first_game_seeds, text_seeds, wall_record_seeds, station_block_seeds, extra_data_seeds,
		                   render_seeds, pilot_seeds, ai_block_seeds, controls_seeds, expl_wall_seeds, lives_seeds,
		                   game_message_seeds, saved_game_seeds})
			for (seed &s : part())
				all.push_back(std::move(s));
		for (const seed &s : all) {
			const std::filesystem::path dir = std::filesystem::path(argv[1]) / s.target;
			std::filesystem::create_directories(dir);
			std::ofstream f(dir / s.name, std::ios::binary);
			f << s.bytes;
			if (!f)
				throw std::runtime_error("cannot write " + (dir / s.name).string());
		}
	} catch (const std::exception &e) {
		std::fprintf(stderr, "make_seeds: %s\n", e.what());
		return 1;
	}
	return 0;
}
