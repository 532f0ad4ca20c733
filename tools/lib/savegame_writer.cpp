/*
 * Turns a save_state into the bytes of a saved game and, in the same pass, into the manifest of
 * what those bytes hold. The out struct appends numbers in the chosen byte order, player_record
 * and object_record lay out the repeated records, and write_save streams manifest lines next to
 * the writes they describe. Fields carry no tags, so a write added, dropped or moved shifts the
 * meaning of what follows. sample_save supplies a state that agrees with the constants write_save
 * puts in by itself.
 */
#include "savegame_writer.h"

#include <sstream>

#include "ai_block_writer.h"

namespace qtools {

namespace {

struct out {
	bool be;
	std::string bytes;
	// Picks each byte by shifting it down to the low end, from the top byte in big-endian order
	// and from the bottom one otherwise. With v = 0x12345678 and width 4 the bytes are 12 34 56 78
	// or 78 56 34 12. Bits above the width are dropped, so negative values keep their two's
	// complement form.
	void num(uint64_t v, int width)
	{
		for (int k = 0; k < width; ++k) {
			const int shift = 8 * (be ? width - 1 - k : k);
			bytes += static_cast<char>((v >> shift) & 0xff);
		}
	}
	void s32(int64_t v) { num(static_cast<uint64_t>(v), 4); }
	void s16(int64_t v) { num(static_cast<uint64_t>(v), 2); }
	void u8(int64_t v) { num(static_cast<uint64_t>(v), 1); }
	void zeros(std::size_t n) { bytes.append(n, '\0'); }
	// A text in a field of n bytes, cut to leave its terminator.
	void text(const std::string &t, std::size_t n)
	{
		// At most n - 1 characters survive and zeros fill the rest, so the field takes n bytes
		// whatever the text's length. The manifest must cut at the same limit: a field of 9 goes
		// with substr(0, 8).
		std::string f = t.substr(0, n - 1);
		f.resize(n, '\0');
		bytes += f;
	}
};

// Takes 142 bytes for any player, as each part has a fixed width. Values given here as constants
// have no counterpart in save_player and no manifest line.
void player_record(out &o, const save_player &p)
{
	o.text(p.callsign, 9);
	o.zeros(6);  // network address
	o.u8(p.connected);
	o.s32(p.objnum);
	o.s32(0);
	o.s32(0);
	o.s32(0);  // flags
	o.s32(p.energy);
	o.s32(p.shields);
	o.u8(p.lives);
	o.u8(1);  // level
	o.u8(p.laser_level);
	o.u8(1);  // starting level
	o.s16(-1);
	o.s16(1);
	o.s16(1);
	for (uint16_t a : p.primary_ammo)
		o.s16(a);
	for (int k = 0; k < 10; ++k)
		o.s16(0);
	o.zeros(2);
	o.s32(0);
	o.s32(p.score);
	o.s32(0);
	o.s32(0);
	o.s32(p.cloak_time);
	o.s32(0);
	for (int16_t c : p.counters)
		o.s16(c);
	o.u8(p.hostages_on_board);
	o.u8(p.hostages_level);
	o.s32(-1);  // homing distance
	o.u8(0);
	o.u8(static_cast<uint8_t>(p.hours_total));
}

// The 8-bit fields go through int because a stream would print them as characters. Of the primary
// ammo just slot 9 is listed; the sample's 0xfedc there prints as 65244, which a reader taking it
// as signed would get wrong.
void player_manifest(std::ostream &m, const std::string &key, const save_player &p)
{
	m << key << ".callsign " << p.callsign.substr(0, 8) << "\n"
	  << key << ".objnum " << p.objnum << "\n"
	  << key << ".energy " << p.energy << "\n"
	  << key << ".shields " << p.shields << "\n"
	  << key << ".score " << p.score << "\n"
	  << key << ".cloak_time " << p.cloak_time << "\n"
	  << key << ".lives " << int(p.lives) << "\n"
	  << key << ".laser_level " << int(p.laser_level) << "\n"
	  << key << ".primary_ammo9 " << p.primary_ammo[9] << "\n";
	for (int k = 0; k < 9; ++k)
		m << key << ".counter" << k << " " << p.counters[static_cast<std::size_t>(k)] << "\n";
	m << key << ".hostages_on_board " << int(p.hostages_on_board) << "\n"
	  << key << ".hostages_level " << int(p.hostages_level) << "\n"
	  << key << ".hours_total " << int(p.hours_total) << "\n";
}

// Takes 324 bytes whatever the object's kind: the parts that depend on movement and control are
// padded with zeros to their full width, so records follow each other at a constant step.
void object_record(out &o, const save_object &ob)
{
	o.s32(ob.signature);
	o.u8(ob.type);
	o.u8(ob.id);
	o.s16(-1);
	o.s16(-1);
	o.u8(ob.control);
	o.u8(ob.movement);
	o.u8(ob.render);
	o.u8(0);
	o.s16(ob.segnum);
	o.s16(-1);
	for (int32_t v : ob.pos)
		o.s32(v);
	// Entries 0, 4 and 8 get 0x10000, the diagonal of a 3 by 3 matrix; the other six are zero.
	for (int k = 0; k < 9; ++k)
		o.s32(k % 4 == 0 ? 0x10000 : 0);
	o.zeros(60);
	o.s32(0x50000);  // size
	o.s32(ob.shields);
	for (int32_t v : ob.pos)
		o.s32(v);
	o.u8(0xff);  // nothing contained
	o.u8(0);
	o.u8(0);
	o.u8(0xff);
	o.s32(0x3fffffff);
	// Movement part, 64 bytes: physics starts with the velocity, spinning is the spin rate.
	if (ob.movement == 1 || ob.movement == 3) {
		for (int32_t v : ob.motion)
			o.s32(v);
		o.zeros(52);
	} else
		o.zeros(64);
	// Control part, 30 bytes: a light's intensity.
	if (ob.control == 14) {
		o.s32(ob.intensity);
		o.zeros(26);
	} else
		o.zeros(30);
	o.zeros(76);  // render part: none of the sample's objects has one
}

} // namespace

// The arguments change just the version, byte order and coop flag. Some values are tied to
// constants in write_save and must change with them: walls 0 and 1 lie on the sides it numbers 1
// and 11, and the two connected coop players match its player count.
save_state sample_save(int version, bool big_endian, bool coop)
{
	save_state s;
	s.version = version;
	s.big_endian = big_endian;
	s.coop = coop;
	s.game_id = 0x12345678;
	s.callsign = "callsig9";
	s.description = "before the reactor";
	s.mission = "deepmine";
	s.level = 3;
	s.next_level = 4;
	s.player.callsign = "callsig9";
	s.player.objnum = 0;
	s.player.energy = 0x640000 - 5;
	s.player.shields = 0x320000 + 7;
	s.player.score = 123456;
	s.player.cloak_time = -30 * 0x10000;
	s.player.lives = 4;
	s.player.laser_level = 3;
	s.player.primary_ammo[9] = 0xfedc;
	for (int k = 0; k < 9; ++k)
		s.player.counters[static_cast<std::size_t>(k)] = static_cast<int16_t>(k * 1000 - 3);
	s.player.hostages_on_board = 2;
	s.player.hostages_level = 5;
	s.player.hours_total = 7;
	s.primary = 3;
	s.secondary = 2;
	s.difficulty = 4;
	s.cheats = 1;
	save_object ship;
	ship.signature = 1;
	ship.type = 4;
	ship.control = 4;
	ship.movement = 1;
	ship.segnum = 0;
	ship.pos = {0x10000, -0x20000, 0x30001};
	ship.shields = s.player.shields;
	ship.motion = {5, -6, 0x70000};
	save_object light;
	light.signature = 2;
	light.type = 13;
	light.control = 14;
	light.segnum = 2;
	light.intensity = 0x28000;
	save_object camera;
	camera.signature = 3;
	camera.type = 6;
	camera.movement = 3;
	camera.segnum = 1;
	camera.motion = {-0x8000, 0x4000, -1};
	// The default object keeps type 255 and segment -1, a free slot between used ones. A reader
	// has to keep slot numbers and not close the gap: the camera stays object 3.
	s.objects = {ship, light, save_object{}, camera};
	s.walls = {{0, 1, 100 << 16, 1}, {1, 5, 0x123456, 2}, {2, 3, -1, 5}};
	s.doors = {1};
	s.triggers = {{0x10000, 2, 4}, {-7, 0, 0}};
	s.segments = 3;
	s.reactor_destroyed = 1;
	s.countdown = 0x1e8000;
	s.robot_makers = {2};
	s.stations = {1, 2};
	s.dead_reactor = 1;
	s.tail_game_id = 0x9abcdef0;
	s.rapidfire = 1;
	s.markers[0] = 3;
	s.markers[15] = 1;
	s.marker0 = "look here";
	s.afterburner = 0x8000;
	s.flash = 0x2000;
	s.flash_last = -18000 * 0x10000;
	s.omega = 0x9000;
	s.first_secret_visit = 0;
	s.palette_add = {-10, 20, 30};
	for (int i = 0; i < 8; ++i) {
		save_player &p = s.coop_players[static_cast<std::size_t>(i)];
		p.callsign = "coop" + std::to_string(i);
		p.connected = i < 2 ? 1 : 0;
		p.objnum = i < 2 ? i * 3 : 0;
		p.score = 1000 * i + 1;
		p.counters[2] = static_cast<int16_t>(i + 10);
	}
	s.netgame_title = "The Deep Mine";
	s.netgame_level = 3;
	s.netgame_level_time = 0x7f0000;
	return s;
}

// Writes strictly front to back, with a count ahead of each vector's records. The state needs at
// least two segments, because the manifest names side 11 and the last segment's entries
// unconditionally.
save_file write_save(const save_state &s)
{
	out o{s.big_endian, {}};
	std::ostringstream m;
	const int version = s.version;
	o.bytes = "QGSS";
	o.s32(version);
	m << "version " << version << "\n";
	// These 4 + 9 bytes move the description from offset 8 to offset 21.
	if (s.coop) {
		o.s32(s.game_id);
		o.text(s.callsign, 9);
		m << "game_id " << s.game_id << "\ncallsign " << s.callsign.substr(0, 8) << "\n";
	}
	o.text(s.description, 20);
	m << "description " << s.description.substr(0, 19) << "\n";
	// Both patterns can be computed at any index, so one probe shows whether a block was read from
	// the right place: thumbnail byte 101 is (707 + 1) & 0xff = 196 and the last palette byte is
	// 3835 % 64 = 59.
	for (int i = 0; i < 5000; ++i)
		o.u8((i * 7 + i / 100) & 0xff);
	for (int i = 0; i < 768; ++i)
		o.u8((i * 5) % 64);
	m << "thumbnail101 " << ((101 * 7 + 1) & 0xff) << "\npalette767 " << (767 * 5) % 64 << "\n";
	o.s32(0);
	o.text(s.mission, 9);
	o.s32(s.level);
	o.s32(s.next_level);
	o.s32(0);
	m << "mission " << s.mission.substr(0, 8) << "\nlevel " << s.level << "\nnext_level " << s.next_level << "\n";
	player_record(o, s.player);
	player_manifest(m, "player", s.player);
	o.u8(s.primary);
	o.u8(s.secondary);
	o.s32(s.difficulty);
	o.s32(s.cheats);
	m << "primary " << int(s.primary) << "\nsecondary " << int(s.secondary) << "\ndifficulty " << s.difficulty
	  << "\ncheats " << s.cheats << "\n";

	o.s32(static_cast<int32_t>(s.objects.size()));
	m << "objects " << s.objects.size() << "\n";
	for (std::size_t i = 0; i < s.objects.size(); ++i) {
		const save_object &ob = s.objects[i];
		object_record(o, ob);
		m << "object" << i << ".type " << int(ob.type) << "\nobject" << i << ".signature " << ob.signature << "\nobject" << i
		  << ".segnum " << ob.segnum << "\nobject" << i << ".pos.z " << ob.pos[2] << "\nobject" << i << ".shields "
		  << ob.shields << "\n";
		// This condition and the next repeat those in object_record: for other kinds the record
		// holds zeros there, whatever motion and intensity say.
		if (ob.movement == 1 || ob.movement == 3)
			m << "object" << i << ".motion.x " << ob.motion[0] << "\nobject" << i << ".motion.z " << ob.motion[2] << "\n";
		if (ob.control == 14)
			m << "object" << i << ".intensity " << ob.intensity << "\n";
	}

	o.s32(static_cast<int32_t>(s.walls.size()));
	m << "walls " << s.walls.size() << "\n";
	for (std::size_t i = 0; i < s.walls.size(); ++i) {
		const auto &w = s.walls[i];
		o.s32(w.segnum);
		o.s32(w.sidenum);
		o.s32(w.hps);
		o.s32(-1);  // linked wall
		o.u8(w.type);
		o.u8(0);
		o.u8(0);
		o.u8(0xff);  // no trigger
		o.u8(0xff);  // no clip
		o.u8(0);
		o.u8(0xff);
		o.u8(0);
		m << "wall" << i << ".segnum " << w.segnum << "\nwall" << i << ".sidenum " << w.sidenum << "\nwall" << i << ".hps "
		  << w.hps << "\nwall" << i << ".type " << int(w.type) << "\n";
	}
	o.s32(10);
	for (int i = 0; i < 10; ++i) {
		o.s32(i == 4 ? 2 : -1);
		o.s32(i == 4 ? 3 : 0);
		o.s32(i == 4 ? 0x6000 : 0);
	}
	m << "expl_walls 10\nexpl_wall4.segnum 2\nexpl_wall4.time " << 0x6000 << "\n";
	o.s32(static_cast<int32_t>(s.doors.size()));
	m << "doors " << s.doors.size() << "\n";
	for (std::size_t i = 0; i < s.doors.size(); ++i) {
		o.s32(1);
		o.s16(s.doors[i]);
		o.s16(-1);
		o.s16(-1);
		o.s16(-1);
		o.s32(0x4000);
		m << "door" << i << ".front " << s.doors[i] << "\n";
	}
	o.s32(0);  // cloaking walls
	m << "cloaking_walls 0\n";
	o.s32(static_cast<int32_t>(s.triggers.size()));
	m << "triggers " << s.triggers.size() << "\n";
	for (std::size_t i = 0; i < s.triggers.size(); ++i) {
		const auto &t = s.triggers[i];
		o.u8(1);
		o.u8(0);
		o.u8(1);
		o.u8(0);
		o.s32(t.value);
		o.s32(0);
		// A trigger has ten segment slots followed by ten side slots. Its one link fills slot 0 of
		// both, and the loops from 1 pad the other nine.
		o.s16(t.seg);
		for (int k = 1; k < 10; ++k)
			o.s16(0);
		o.s16(t.side);
		for (int k = 1; k < 10; ++k)
			o.s16(0);
		m << "trigger" << i << ".value " << t.value << "\ntrigger" << i << ".seg0 " << t.seg << "\ntrigger" << i << ".side0 "
		  << t.side << "\n";
	}
	for (int seg = 0; seg < s.segments; ++seg)
		for (int side = 0; side < 6; ++side) {
			// Numbers the sides through the whole level, six to a segment, so segment 1 side 5 is
			// 11. Odd sides get a third value with the top two bits set; n % 1000 stays below
			// 0x4000 and cannot disturb them.
			const int n = seg * 6 + side;
			o.s16(n == 1 ? 0 : n == 11 ? 1 : -1);
			o.s16(n % 1000 + 100);
			o.s16(n % 2 ? 0xc000 | n % 1000 : 0);
		}
	// Odd whatever the segment count, so the last side has a nonzero tmap2. For 3 segments it is
	// 17, with tmap 117 and tmap2 0xc011, which the int16_t cast prints as -16367.
	const int last = s.segments * 6 - 1;
	m << "sides " << s.segments * 6 << "\nside1.wall 0\nside11.wall 1\nside" << last << ".tmap " << last % 1000 + 100 << "\nside"
	  << last << ".tmap2 " << static_cast<int16_t>(last % 2 ? 0xc000 | last % 1000 : 0) << "\n";
	o.s32(s.reactor_destroyed);
	o.s32(s.countdown);
	m << "reactor_destroyed " << s.reactor_destroyed << "\ncountdown " << s.countdown << "\n";
	o.s32(static_cast<int32_t>(s.robot_makers.size()));
	m << "robot_makers " << s.robot_makers.size() << "\n";
	for (std::size_t i = 0; i < s.robot_makers.size(); ++i) {
		// The top bit is set, so this passes as a negative number, and s32 keeps the same 32 bits;
		// the manifest prints it unsigned, as 2147483649.
		o.s32(static_cast<int32_t>(0x80000001u));
		o.s32(2);
		o.s32(0x100000);
		o.s32(0x50000);
		o.s16(s.robot_makers[i]);
		o.s16(0);
		m << "robot_maker" << i << ".segnum " << s.robot_makers[i] << "\nrobot_maker" << i << ".flags0 " << 0x80000001u << "\n";
	}
	o.s16(2);
	for (int k = 0; k < 10; ++k)
		o.s16(k < 2 ? k + 1 : 0);
	for (int k = 0; k < 10; ++k)
		o.s16(k < 2 ? 5 - k : 0);
	m << "reactor_links 2\nreactor_link1.seg 2\nreactor_link1.side 4\n";
	o.s32(static_cast<int32_t>(s.stations.size()));
	m << "stations " << s.stations.size() << "\n";
	for (std::size_t i = 0; i < s.stations.size(); ++i) {
		o.s32(i == 0 ? 4 : 1);
		o.s32(s.stations[i]);
		o.u8(0);
		o.u8(1);
		o.u8(3);
		o.u8(0);
		o.s32(0x640000 - static_cast<int32_t>(i));
		o.s32(0x640000);
		o.s32(0);
		o.s32(0);
		o.s32(1);
		o.s32(2);
		o.s32(3);
		m << "station" << i << ".segnum " << s.stations[i] << "\nstation" << i << ".capacity " << 0x640000 - int(i) << "\n";
	}
	o.s32(1);
	o.s32(0);
	o.s32(0x30000);
	o.s32(1);
	o.s32(s.dead_reactor);
	m << "reactor_been_hit 1\nreactor_next_fire " << 0x30000 << "\ndead_reactor " << s.dead_reactor << "\n";
	// The block arrives as finished bytes, so it must be given the same version and byte order as
	// the rest.
	const std::string ai = write_ai_block(sample_ai_block(), version, s.big_endian);
	o.bytes += ai;
	m << "ai_bytes " << ai.size() << "\n";
	// The automap and light blocks have at least 900 entries and grow with a larger level; entries
	// from s.segments on are zero. With 3 segments the automap is 1, 2, 1 and then 897 zeros.
	const int block = s.segments > 900 ? s.segments : 900;
	for (int i = 0; i < block; ++i)
		o.u8(i < s.segments ? 1 + i % 2 : 0);
	m << "automap " << block << "\nautomap" << s.segments - 1 << " " << 1 + (s.segments - 1) % 2 << "\n";
	o.s32(s.tail_game_id);
	o.s32(s.rapidfire);
	o.s32(0);
	o.s32(0);
	m << "tail_game_id " << s.tail_game_id << "\nrapidfire " << s.rapidfire << "\n";
	for (int32_t mk : s.markers)
		o.s32(mk);
	m << "marker0 " << s.markers[0] << "\nmarker15 " << s.markers[15] << "\n";
	o.zeros(144);
	o.text(s.marker0, 40);
	o.zeros(15 * 40);
	m << "marker_message0 " << s.marker0.substr(0, 39) << "\n";
	o.s32(s.afterburner);
	// Two groups of ten flags in one run: index 3 is primary 3, and index 12 is secondary 12 - 10
	// = 2, as the manifest names them.
	for (int k = 0; k < 20; ++k)
		o.u8(k == 3 || k == 12 ? 1 : 0);
	o.s32(s.flash);
	o.s32(s.flash_last);
	for (int32_t p : s.palette_add)
		o.s32(p);
	m << "afterburner " << s.afterburner << "\nprimary_super3 1\nsecondary_super2 1\nflash " << s.flash << "\nflash_last "
	  << s.flash_last << "\npalette_red " << s.palette_add[0] << "\npalette_blue " << s.palette_add[2] << "\n";
	for (int i = 0; i < block; ++i)
		o.u8(i < s.segments ? 0x10 + i % 7 : 0);
	m << "light " << block << "\nlight" << s.segments - 1 << " " << 0x10 + (s.segments - 1) % 7 << "\n";
	o.s32(s.first_secret_visit);
	m << "first_secret_visit " << s.first_secret_visit << "\n";
	// Below version 22 no bytes are written for this value, yet the manifest still has a reader
	// give back 0.
	if (version >= 22) {
		o.s32(s.omega);
		m << "omega " << s.omega << "\n";
	} else
		m << "omega 0\n";
	if (s.coop) {
		for (std::size_t i = 0; i < 8; ++i) {
			player_record(o, s.coop_players[i]);
			player_manifest(m, "coop" + std::to_string(i), s.coop_players[i]);
		}
		o.text(s.netgame_title, 26);
		o.text(s.mission, 9);
		o.s32(s.netgame_level);
		o.u8(s.difficulty);
		o.u8(3);
		o.u8(2);
		o.u8(8);
		o.u8(2);
		o.s32(s.netgame_level_time);
		m << "netgame.title " << s.netgame_title.substr(0, 25) << "\nnetgame.level " << s.netgame_level
		  << "\nnetgame.numplayers 2\nnetgame.level_time " << s.netgame_level_time << "\n";
	}
	m << "size " << o.bytes.size() << "\n";
	return {o.bytes, m.str()};
}

} // namespace qtools
