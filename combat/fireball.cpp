#include "combat/fireball.h"

#include "data/vclip.h"
#include "world/object.h"

// Blast damage, muzzle flashes and the delayed deaths come with the explosion work.
int object_create_explosion(int segnum, const vms_vector &position, fix size, int vclip_type)
{
	const int objnum = obj_create(OBJ_FIREBALL, static_cast<uint8_t>(vclip_type), segnum, position, nullptr, size,
	                              CT_EXPLOSION, MT_NONE, RT_FIREBALL);
	if (objnum < 0)
		return -1;
	object &obj = Objects[objnum];
	obj.rtype.vclip_info.vclip_num = vclip_type;
	obj.lifeleft = vclip_type >= 0 && vclip_type < VCLIP_MAXNUM ? Vclip[vclip_type].play_time : 0;
	obj.ctype.expl_info.spawn_time = -1;
	obj.ctype.expl_info.delete_time = -1;
	obj.ctype.expl_info.delete_objnum = -1;
	return objnum;
}
