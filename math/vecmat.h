#pragma once
// Fixed-point vectors and orientation matrices. Destinations come first and may be one of the
// sources. Every dot and cross product adds the exact 64-bit products and keeps bits 16 to 47.
#include "math/fix.h"

struct vms_vector {
	fix x, y, z;
};

// Rows: right, up and forward of an object, in world space.
struct vms_matrix {
	vms_vector rvec, uvec, fvec;
};

struct vms_angles {
	fixang p, b, h;
};

// A unit quaternion scaled by 32768: the orientation in network position messages.
struct vms_quaternion {
	int16_t w, x, y, z;
};

inline constexpr vms_vector vmd_zero_vector{0, 0, 0};
inline constexpr vms_matrix vmd_identity_matrix{{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};

// Component sums and differences wrap around in 32 bits.
vms_vector &vm_vec_add(vms_vector &d, const vms_vector &a, const vms_vector &b);
vms_vector &vm_vec_sub(vms_vector &d, const vms_vector &a, const vms_vector &b);
vms_vector &vm_vec_add2(vms_vector &a, const vms_vector &b);
vms_vector &vm_vec_sub2(vms_vector &a, const vms_vector &b);
vms_vector &vm_vec_avg(vms_vector &d, const vms_vector &a, const vms_vector &b);
vms_vector &vm_vec_avg4(vms_vector &d, const vms_vector &a, const vms_vector &b, const vms_vector &c,
                        const vms_vector &e);
vms_vector &vm_vec_scale(vms_vector &a, fix k);
vms_vector &vm_vec_copy_scale(vms_vector &d, const vms_vector &a, fix k);
vms_vector &vm_vec_scale_add(vms_vector &d, const vms_vector &a, const vms_vector &b, fix k);
vms_vector &vm_vec_scale_add2(vms_vector &a, const vms_vector &b, fix k);
// Scales by n / d in single precision; d = 0 leaves a unchanged, results beyond fix saturate.
vms_vector &vm_vec_scale2(vms_vector &a, fix n, fix d);
vms_vector &vm_vec_make(vms_vector &d, fix x, fix y, fix z);

fix vm_vec_dotprod(const vms_vector &a, const vms_vector &b);
fix vm_vec_dot3(fix x, fix y, fix z, const vms_vector &v);
vms_vector &vm_vec_crossprod(vms_vector &d, const vms_vector &a, const vms_vector &b);

// Magnitudes beyond the range of fix saturate at its maximum.
fix vm_vec_mag(const vms_vector &a);
fix vm_vec_mag_quick(const vms_vector &a);
fix vm_vec_dist(const vms_vector &a, const vms_vector &b);
fix vm_vec_dist_quick(const vms_vector &a, const vms_vector &b);

// Return the magnitude; a zero vector leaves the destination untouched.
fix vm_vec_copy_normalize(vms_vector &d, const vms_vector &a);
fix vm_vec_normalize(vms_vector &a);
fix vm_vec_copy_normalize_quick(vms_vector &d, const vms_vector &a);
fix vm_vec_normalize_quick(vms_vector &a);
fix vm_vec_normalized_dir(vms_vector &d, const vms_vector &to, const vms_vector &from);
fix vm_vec_normalized_dir_quick(vms_vector &d, const vms_vector &to, const vms_vector &from);

vms_vector &vm_vec_perp(vms_vector &d, const vms_vector &p0, const vms_vector &p1, const vms_vector &p2);
vms_vector &vm_vec_normal(vms_vector &d, const vms_vector &p0, const vms_vector &p1, const vms_vector &p2);

// The angle between a and b, negative when (a × b) · f is; f may be null.
fixang vm_vec_delta_ang_norm(const vms_vector &a, const vms_vector &b, const vms_vector *f);
fixang vm_vec_delta_ang(const vms_vector &a, const vms_vector &b, const vms_vector *f);
// Inline: the segment and collision tests call it for every side of every segment they look at.
inline fix vm_dist_to_plane(const vms_vector &p, const vms_vector &normal, const vms_vector &plane_point)
{
	auto term = [](fix a, fix b, fix n) {
		const fix d = static_cast<fix>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
		return static_cast<uint64_t>(int64_t{d} * n);
	};
	const uint64_t sum = term(p.x, plane_point.x, normal.x) + term(p.y, plane_point.y, normal.y) +
	                     term(p.z, plane_point.z, normal.z);
	return static_cast<fix>(static_cast<uint32_t>(sum >> 16));
}

vms_matrix &vm_angles_2_matrix(vms_matrix &m, const vms_angles &a);
vms_matrix &vm_vec_ang_2_matrix(vms_matrix &m, const vms_vector &v, fixang bank);
// Up and right may be null; a zero forward vector leaves m unchanged.
vms_matrix &vm_vector_2_matrix(vms_matrix &m, const vms_vector &fvec, const vms_vector *uvec,
                               const vms_vector *rvec);
vms_matrix &vm_vector_2_matrix_norm(vms_matrix &m, const vms_vector &fvec, const vms_vector *uvec,
                                    const vms_vector *rvec);

// World space to the matrix's space.
vms_vector &vm_vec_rotate(vms_vector &d, const vms_vector &v, const vms_matrix &m);
vms_matrix &vm_transpose_matrix(vms_matrix &m);
vms_matrix &vm_copy_transpose_matrix(vms_matrix &d, const vms_matrix &m);
// b applied after a.
vms_matrix &vm_matrix_x_matrix(vms_matrix &d, const vms_matrix &a, const vms_matrix &b);

vms_angles &vm_extract_angles_matrix(vms_angles &a, const vms_matrix &m);
// A zero vector leaves the angles untouched.
vms_angles &vm_extract_angles_vector(vms_angles &a, const vms_vector &v);

void vms_quaternion_from_matrix(vms_quaternion &q, const vms_matrix &m);
void vms_matrix_from_quaternion(vms_matrix &m, const vms_quaternion &q);
