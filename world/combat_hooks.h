#pragma once
// What the world asks of combat: each object's control step by its kind (robot AI, weapons,
// explosions, debris, powerups, morphing, the reactor), the explosions an update, a wall or a
// blown light sets off, trail blobs, and the guide-bot's goals the ship reaches. Combat fills
// combat_hooks at start-up (combat_install_hooks); an entry it has not filled does nothing and
// gives the answer of a world without combat, so the world runs alone. The calls go by
// to_combat:: so they never meet combat's own functions of the same names.
#include "math/vecmat.h"

struct object;

// X(result, name, parameters, arguments, the answer without combat)
#define COMBAT_HOOKS(X)                                                                         \
	/* the control steps of the object update */                                              \
	X(void, do_ai_frame, (object * obj), (obj), )                                              \
	X(void, do_explosion_sequence, (object * obj), (obj), )                                    \
	X(fix, Laser_do_weapon_sequence, (object * obj), (obj), 0)                                 \
	X(void, do_powerup_frame, (object * obj), (obj), )                                         \
	X(void, do_morph_frame, (object * obj), (obj), )                                           \
	X(void, do_debris_frame, (object * obj), (obj), )                                          \
	X(void, do_controlcen_frame, (object * obj), (obj), )                                      \
	/* explosions: of an object, of a blast weapon at a point, a plain one (its object, -1     \
	   none), a wall's; the trail blobs behind an object */                                    \
	X(void, explode_object, (object * obj, fix delay_time), (obj, delay_time), )               \
	X(void, explode_badass_weapon, (object * obj, const vms_vector &pos), (obj, pos), )        \
	X(int, object_create_explosion, (int segnum, const vms_vector &position, fix size, int vclip_type), \
	  (segnum, position, size, vclip_type), -1)                                                \
	X(void, explode_wall, (int segnum, int sidenum), (segnum, sidenum), )                      \
	X(void, drop_afterburner_blobs, (object * obj, int count, fix size_scale, fix lifetime),   \
	  (obj, count, size_scale, lifetime), )                                                    \
	/* the guide-bot's goal: an object reached, or a goal kind (negative) */                  \
	X(void, detect_escort_goal_accomplished, (int index), (index), )

struct combat_hooks_t {
#define COMBAT_HOOK_FIELD(result, name, params, args, otherwise) result(*name) params;
	COMBAT_HOOKS(COMBAT_HOOK_FIELD)
#undef COMBAT_HOOK_FIELD
};
extern combat_hooks_t combat_hooks;

namespace to_combat {
#define COMBAT_HOOK_CALL(result, name, params, args, otherwise)                                 \
	inline result name params                                                                  \
	{                                                                                          \
		if (combat_hooks.name)                                                                 \
			return combat_hooks.name args;                                                     \
		return result(otherwise);                                                              \
	}
COMBAT_HOOKS(COMBAT_HOOK_CALL)
#undef COMBAT_HOOK_CALL
} // namespace to_combat
