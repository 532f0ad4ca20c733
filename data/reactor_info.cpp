/*
 * Reads reactor records field by field into the given array, leaving Num_reactors for the caller
 * to set.
 */
#include "data/reactor_info.h"

#include "util/console.h"
#include "util/physfsx.h"

reactor Reactors[MAX_REACTORS];
int Num_reactors = 0;

int reactor_read_n(reactor *r, int n, PHYSFS_File *fp)
{
	for (int i = 0; i < n; ++i) {
		reactor &rc = r[i];
		rc.model_num = PHYSFSX_readInt(fp);
		rc.n_guns = PHYSFSX_readInt(fp);
		for (vms_vector &v : rc.gun_points)
			PHYSFSX_readVector(fp, v);
		for (vms_vector &v : rc.gun_dirs)
			PHYSFSX_readVector(fp, v);
		// Checked after all the gun slots are read, so a wrong count cannot shift the next record.
		if (rc.n_guns < 0 || rc.n_guns > MAX_CONTROLCEN_GUNS) {
			con_printf(CON_URGENT, "Reactor with %d guns: at most %d are kept\n", rc.n_guns, MAX_CONTROLCEN_GUNS);
			rc.n_guns = rc.n_guns < 0 ? 0 : MAX_CONTROLCEN_GUNS;
		}
	}
	return n;
}
