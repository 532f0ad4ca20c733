/*
 * Builds a model file as a list of tagged chunks. The functions from tof_header to tof_model_data
 * each return one chunk with its payload and manifest text; write_tof joins them behind the magic
 * and version, adding identifier, length and position. tof_model_chunks makes such a list from an
 * assembled model. A chunk does not record the version it was made for, so tof_guns and write_tof
 * must be given the same one.
 */
#include "tof_writer.h"

#include <stdexcept>

#include "le_bytes.h"

namespace qtools {

namespace {

void add16(std::string &b, int16_t v)
{
	const auto u = static_cast<uint16_t>(v);
	b += static_cast<char>(u & 0xff);
	b += static_cast<char>(u >> 8);
}

void add32(std::string &b, int32_t v)
{
	put_le32(b, static_cast<uint32_t>(v));
}

void add_vec(std::string &b, mvec v)
{
	add32(b, v.x);
	add32(b, v.y);
	add32(b, v.z);
}

std::string text(mvec v)
{
	return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

} // namespace

tof_chunk tof_header(int32_t n_models, int32_t rad, mvec min, mvec max)
{
	tof_chunk c;
	c.id = "OHDR";
	add32(c.bytes, n_models);
	add32(c.bytes, rad);
	add_vec(c.bytes, min);
	add_vec(c.bytes, max);
	c.manifest = "n_models " + std::to_string(n_models) + "\nrad " + std::to_string(rad) + "\n";
	return c;
}

tof_chunk tof_sub_object(int16_t number, int16_t parent, mvec norm, mvec pnt, mvec offset, int32_t rad, int32_t ptr)
{
	tof_chunk c;
	c.id = "SOBJ";
	add16(c.bytes, number);
	add16(c.bytes, parent);
	add_vec(c.bytes, norm);
	add_vec(c.bytes, pnt);
	add_vec(c.bytes, offset);
	add32(c.bytes, rad);
	add32(c.bytes, ptr);
	c.manifest = "sub_object " + std::to_string(number) + " parent " + std::to_string(parent) + " ptr " +
	             std::to_string(ptr) + " offset " + text(offset) + " rad " + std::to_string(rad) + "\n";
	return c;
}

tof_chunk tof_guns(const std::vector<tof_gun> &guns, int version)
{
	tof_chunk c;
	c.id = "GUNS";
	add32(c.bytes, static_cast<int32_t>(guns.size()));
	for (const tof_gun &g : guns) {
		add16(c.bytes, g.number);
		add16(c.bytes, g.sub_object);
		add_vec(c.bytes, g.point);
		// The direction is stored from version 7 on and makes an entry 28 bytes instead of 16; the
		// manifest does not list it.
		if (version >= 7)
			add_vec(c.bytes, g.dir);
		c.manifest += "gun " + std::to_string(g.number) + " sub_object " + std::to_string(g.sub_object) + " point " +
		              text(g.point) + "\n";
	}
	return c;
}

tof_chunk tof_animation(const std::vector<std::vector<tof_angles>> &angles)
{
	// The first sub-object sets the frame count and the others must match, because it is stored
	// once. All frames of one sub-object come before the next: 2 sub-objects of 3 frames give 2 +
	// 2 * 3 * 6 = 38 bytes. An empty list gives a count of 0.
	const std::size_t frames = angles.empty() ? 0 : angles[0].size();
	tof_chunk c;
	c.id = "ANIM";
	add16(c.bytes, static_cast<int16_t>(frames));
	c.manifest = "frames " + std::to_string(frames) + "\n";
	for (std::size_t m = 0; m < angles.size(); ++m) {
		if (angles[m].size() != frames)
			throw std::invalid_argument("every sub-object has the same number of animation frames");
		for (std::size_t f = 0; f < frames; ++f) {
			const tof_angles &a = angles[m][f];
			add16(c.bytes, a.p);
			add16(c.bytes, a.b);
			add16(c.bytes, a.h);
			c.manifest += "angles " + std::to_string(m) + " " + std::to_string(f) + " " + std::to_string(a.p) + " " +
			              std::to_string(a.b) + " " + std::to_string(a.h) + "\n";
		}
	}
	return c;
}

tof_chunk tof_textures(const std::vector<std::string> &names)
{
	tof_chunk c;
	c.id = "TXTR";
	add16(c.bytes, static_cast<int16_t>(names.size()));
	for (const std::string &n : names) {
		c.bytes += n;
		// The terminator is the sole separator, so a name must not contain a zero itself.
		c.bytes += '\0';
	}
	c.manifest = "textures " + std::to_string(names.size()) + "\n";
	return c;
}

tof_chunk tof_model_data(const std::string &code)
{
	tof_chunk c;
	c.id = "IDTA";
	c.bytes = code;
	c.manifest = "model_data " + std::to_string(code.size()) + "\n";
	return c;
}

tof_result write_tof(int version, const std::vector<tof_chunk> &chunks, const std::string &magic)
{
	tof_result r;
	r.bytes = magic;
	add16(r.bytes, static_cast<int16_t>(version));
	r.manifest = "tof " + std::to_string(version) + "\n";
	for (const tof_chunk &c : chunks) {
		if (c.id.size() != 4)
			throw std::invalid_argument("a chunk identifier has 4 characters");
		// Taken before the identifier goes in, so the manifest gives the position of the chunk's
		// header, not of its payload.
		const std::size_t at = r.bytes.size();
		// Padding counts as part of the chunk. A declared_length replaces this number in file and
		// manifest while the bytes stay as they are.
		const auto length = static_cast<int32_t>(c.bytes.size() + c.padding.size());
		r.bytes += c.id;
		add32(r.bytes, c.declared_length.value_or(length));
		r.bytes += c.bytes;
		r.bytes += c.padding;
		r.manifest += "chunk " + c.id + " " + std::to_string(at) + " " + std::to_string(c.declared_length.value_or(length)) +
		              "\n" + c.manifest;
	}
	return r;
}

std::vector<tof_chunk> tof_model_chunks(const assembled_model &m, int version, int32_t rad, int n_textures,
                                        const std::vector<tof_gun> &guns,
                                        const std::vector<std::vector<tof_angles>> &angles)
{
	const model_manifest &mm = m.manifest;
	std::vector<tof_chunk> chunks = {tof_header(static_cast<int32_t>(mm.sub_objects.size()), rad, mm.min, mm.max)};
	for (std::size_t i = 0; i < mm.sub_objects.size(); ++i) {
		const sub_object_record &s = mm.sub_objects[i];
		// The index serves as the sub-object number, so guns and the outer index of angles have to
		// follow the order of mm.sub_objects.
		chunks.push_back(tof_sub_object(static_cast<int16_t>(i), static_cast<int16_t>(s.parent), {0, 0, 0x10000},
		                                {0, 0, 0}, s.position, 0x10000, static_cast<int32_t>(s.offset)));
	}
	// Guns and animation are left out when empty, while the texture chunk is written even for a
	// count of 0.
	if (!guns.empty())
		chunks.push_back(tof_guns(guns, version));
	if (!angles.empty())
		chunks.push_back(tof_animation(angles));
	std::vector<std::string> names;
	for (int i = 0; i < n_textures; ++i)
		names.push_back("tex" + std::to_string(i));
	chunks.push_back(tof_textures(names));
	chunks.push_back(tof_model_data(m.bytes));
	return chunks;
}

} // namespace qtools
