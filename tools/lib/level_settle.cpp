/*
 * Overwrites fields of a level's records in place with what the game data dictates. Objects are
 * handled by their type number, with sizes, masses and models looked up in the robot, powerup,
 * reactor and ship records. Walls then have their controlling triggers worked out afresh from the
 * trigger links, and sides take textures from their wall's clip. Numbers past the end of a table
 * leave the fields that depend on it alone, apart from a model's radius, which becomes 0.
 */
#include "level_settle.h"

namespace qtools {

namespace {

// Gives the first value of a field; a field that is absent, empty or holds INT64_MIN counts as not
// given and yields the fallback.
int64_t value_of(const level_record &r, const char *name, int64_t fallback = 0)
{
	auto it = r.values.find(name);
	return it == r.values.end() || it->second.empty() || it->second[0] == INT64_MIN ? fallback : it->second[0];
}

// A model number outside the table, such as -1, has radius 0.
int64_t model_radius(const ham_data &data, int64_t model)
{
	if (model < 0 || model >= static_cast<int64_t>(data.models.size()))
		return 0;
	return get_value(data.models[static_cast<std::size_t>(model)].record, polymodel_layout(), "rad");
}

void settle_objects(level_data &level, const ham_data &data)
{
	const record_layout rl = robot_info_layout(), pl = powerup_layout(), sl = player_ship_layout();
	const int64_t ship_model = get_value(data.player_ship, sl, "model_num");
	const int version = level.game.version;
	int players = 0;
	for (std::size_t i = 0; i < level.game.objects.size(); ++i) {
		level_record &o = level.game.objects[i];
		const int64_t id = value_of(o, "id");
		switch (value_of(o, "type")) {
		case 2:
			if (id < static_cast<int64_t>(data.robots.size())) {
				const record_values &r = data.robots[static_cast<std::size_t>(id)];
				const int64_t model = get_value(r, rl, "model_num");
				// The model and size are replaced only for objects drawn as models, and the mass
				// and drag below only for those moved by physics.
				if (value_of(o, "render_type") == 1)
					o.set("model_num", model).set("size", model_radius(data, model));
				if (value_of(o, "movement_type") == 1)
					o.set("mass", get_value(r, rl, "mass")).set("drag", get_value(r, rl, "drag"));
			}
			break;
		case 3:
			o.set("render_type", 4).set("control_type", 13);
			break;
		case 7:
			o.set("control_type", 13);
			if (id < static_cast<int64_t>(data.powerups.size()))
				o.set("size", get_value(data.powerups[static_cast<std::size_t>(id)], pl, "size"));
			// The count is stored from version 25 on, so older levels are left without one.
			if (version >= 25 && (id == 13 || id == 28))
				o.set("count", 196);
			else if (version >= 25 && id == 31)
				o.set("count", 65536);
			break;
		case 9:
			o.set("render_type", 1).set("control_type", 16);
			if (level.header.version <= 1 && !data.reactors.empty())
				o.set("id", 0).set("model_num", get_value(data.reactors[0], reactor_layout(), "model_num"));
			break;
		case 4:
			// Slot 0 gets the ship's model whatever its render type was, because it is turned into
			// a model further down.
			if (value_of(o, "render_type") == 1 || i == 0)
				o.set("model_num", ship_model);
			// Player starts are numbered from 0 in list order, replacing the ids they had.
			o.set("id", players++);
			// This tests the position in the object list, not the player number: a first player
			// start found at index 3 gets id 0 but is not put at rest.
			if (i == 0) {
				o.set("control_type", 5).set("movement_type", 1).set("render_type", 1).set("flags", 0);
				o.set("size", model_radius(data, ship_model));
				o.set("mass", get_value(data.player_ship, sl, "mass")).set("drag", get_value(data.player_ship, sl, "drag"));
				for (const char *v : {"velocity", "thrust", "rotvel", "rotthrust"})
					o.set(v, {0, 0, 0});
				// The bits are added to those already set: 0x10 becomes 0x5b.
				o.set("brakes", 0).set("turnroll", 0).set("phys_flags", value_of(o, "phys_flags") | 0x4b);
				o.set("anim_angles", std::vector<int64_t>(30, 0)).set("subobj_flags", 0).set("tmap_override", -1);
			}
			break;
		default:
			break;
		}
	}
}

void settle_walls(level_data &level, const ham_data &data)
{
	std::vector<level_record> &walls = level.game.walls;
	const level_layout tl = trigger_record_layout(level.game.version);
	// Cleared before the links are followed, so a wall no trigger reaches ends at -1 and not at a
	// stale number.
	for (level_record &w : walls)
		w.set("controlling_trigger", -1);
	// Triggers go in ascending order and overwrite each other: if 2 and 5 both link to a wall, it
	// keeps 5.
	for (std::size_t t = 0; t < level.game.triggers.size(); ++t) {
		const level_record &tr = level.game.triggers[t];
		const int type = level.game.version >= 31 ? static_cast<int>(tr.get(tl, "type")) : old_trigger_type(tr.get(tl, "flags"));
		if (type == 2 || type == 12 || type == 13)
			continue;
		// The link count is the low byte alone, and at most 10 links are followed.
		const int links = static_cast<int>(tr.get(tl, "num_links") & 0xff);
		for (int k = 0; k < links && k < 10; ++k) {
			const int64_t seg = tr.get(tl, "seg", k), side = tr.get(tl, "side", k);
			if (seg < 0 || seg >= static_cast<int64_t>(level.segments.size()) || side < 0 || side > 5)
				continue;
			// A link names a segment and side, not a wall, so the wall number comes from the side;
			// a side without a wall is passed over.
			const int wn = level.segments[static_cast<std::size_t>(seg)].sides[side].wall;
			if (wn >= 0 && wn < static_cast<int>(walls.size()))
				walls[static_cast<std::size_t>(wn)].set("controlling_trigger", static_cast<int64_t>(t));
		}
	}
	const record_layout wc = wclip_layout();
	for (level_segment &s : level.segments)
		for (level_side &side : s.sides) {
			if (side.wall < 0 || side.wall >= static_cast<int>(walls.size()))
				continue;
			const int64_t clip = walls[static_cast<std::size_t>(side.wall)].get(wall_record_layout(), "clip_num");
			if (clip < 0 || clip >= static_cast<int64_t>(data.wall_anims.size()))
				continue;
			const record_values &anim = data.wall_anims[static_cast<std::size_t>(clip)];
			// Only clips with this flag bit act on the base texture; for others the side keeps
			// both of its textures.
			if (get_value(anim, wc, "flags") & 4) {
				side.base = static_cast<int>(get_value(anim, wc, "frames", 0));
				side.overlay = 0;
				side.overlay_word = false;
			}
		}
}

} // namespace

int old_trigger_type(int64_t flags)
{
	// The first matching row wins, so the order matters: flags 0x48 give 3 by way of 0x8, not 2 by
	// way of 0x40. Flags that match no row give 0.
	static const std::pair<int64_t, int> rule[] = {{0x7, 0},     {0x8, 3},     {0x40, 2},    {0x80, 5},    {0x100, 4},
	                                               {0x200, 6},   {0x400, 7},   {0x800, 9},   {0x1000, 10}, {0x2000, 11}};
	for (const auto &[bits, type] : rule)
		if (flags & bits)
			return type;
	return 0;
}

void settle_level(level_data &level, const ham_data &data)
{
	settle_objects(level, data);
	settle_walls(level, data);
}

} // namespace qtools
