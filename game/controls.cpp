#include "game/controls.h"

#include <algorithm>

#include "data/gamedata.h"
#include "game/game.h"
#include "game/gameseq.h"
#include "game/gametime.h"
#include "world/object.h"
#include "world/object_update.h"

namespace {

// The charge steps at which the afterburner leaves a blob.
constexpr fix AFTERBURNER_BLOB_STEP = 1456;

// A frame so short that max / ft would not fit takes the smallest time that fits.
fix scaling_time(fix max)
{
	fix ft = FrameTime;
	if (ft < F1_0 / 2 && static_cast<int64_t>(ft) * 32768 <= max)
		ft = (Player_ship->max_thrust >> 15) + 1;
	return ft;
}

} // namespace

void read_flying_controls(object *obj)
{
	if (obj != ConsoleObject)
		return;
	player &plr = Players[Player_num];
	physics_info &pi = obj->mtype.phys_info;

	fix forward_thrust_time = Controls.horizontal_amount;
	if (plr.flags & PLAYER_FLAGS_AFTERBURNER) {
		if (Controls.afterburner_held) {
			const fix old_count = Afterburner_charge / AFTERBURNER_BLOB_STEP;
			const fix factor = Afterburner_charge == 0 ? 0 : F1_0 + 2 * std::min(Afterburner_charge, F1_0 / 2);
			forward_thrust_time = fixmul(FrameTime, factor);
			Afterburner_charge = std::max(Afterburner_charge - FrameTime / 3, 0);
			if (Afterburner_charge / AFTERBURNER_BLOB_STEP != old_count)
				Drop_afterburner_blob_flag = 1;
		} else {
			fix step = std::min(F1_0 - Afterburner_charge, FrameTime / 8);
			step = plr.energy > 10 * F1_0 ? std::min(step, (plr.energy - 10 * F1_0) / 10) : 0;
			Afterburner_charge += step;
			plr.energy -= 10 * step;
		}
	}

	vm_vec_copy_scale(pi.thrust, obj->orient.uvec, Controls.vertical_amount);
	vm_vec_scale_add2(pi.thrust, obj->orient.fvec, forward_thrust_time);
	pi.rotthrust = {Controls.pitch_amount, Controls.heading_amount, Controls.bank_amount};

	if (pi.flags & PF_WIGGLE) {
		fix swiggle;
		fix_fastsincos(static_cast<fixang>(GameTime64), &swiggle, nullptr);
		if (FrameTime < F1_0)
			swiggle = fixmul(swiggle * 20, FrameTime);
		vm_vec_scale_add2(pi.velocity, obj->orient.uvec, fixmul(swiggle, Player_ship->wiggle));
	}

	vm_vec_scale(pi.thrust, fixdiv(Player_ship->max_thrust, scaling_time(Player_ship->max_thrust)));
	vm_vec_scale(pi.rotthrust, fixdiv(Player_ship->max_rotthrust, scaling_time(Player_ship->max_rotthrust)));

	if (Player_is_dead)
		pi.thrust = vmd_zero_vector;
}
