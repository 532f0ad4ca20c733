#pragma once
// Polygon models: the records of the game data's models with their byte code, model files
// (".tof"), their bounds, and drawing a model at a position, whole or by sub-object.
//
// Byte code enters through polygon_model_data_read and the model file reader, and both refuse
// it unless the validator accepts the whole model and every sub-object's own stream, so that
// drawing never meets a malformed model.
// Models and robot types refer to each other: a robot's animation sets its model's joint angles.
#include <physfs.h>

#include <cstdint>
#include <span>

#include "data/piggy.h"
#include "graphics/3d.h"
#include "math/vecmat.h"

constexpr int MAX_POLYGON_MODELS = 200;
constexpr int MAX_SUBMODELS = 10;
constexpr int MAX_POLYOBJ_TEXTURES = 100;
// Points of one model: the size of the interpreter's buffer.
constexpr int MAX_POLYGON_VECS = 1000;
constexpr int N_ANIM_STATES = 5;
// Glow values a drawing passes, when it passes any; a model may use no other glow numbers.
constexpr int POLYOBJ_GLOW_VALUES = 2;
constexpr int POF_NAME_LENGTH = 12;

struct polymodel {
	int32_t n_models;  // sub-objects, 0 to MAX_SUBMODELS
	int32_t model_data_size;
	uint8_t *model_data;  // owned (malloc); null until read
	int32_t submodel_ptrs[MAX_SUBMODELS];  // where each sub-object's stream starts
	vms_vector submodel_offsets[MAX_SUBMODELS];  // position in the parent
	vms_vector submodel_norms[MAX_SUBMODELS];
	vms_vector submodel_pnts[MAX_SUBMODELS];
	fix submodel_rads[MAX_SUBMODELS];
	uint8_t submodel_parents[MAX_SUBMODELS];
	vms_vector submodel_mins[MAX_SUBMODELS];
	vms_vector submodel_maxs[MAX_SUBMODELS];
	vms_vector mins, maxs;
	fix rad;
	uint8_t n_textures;
	uint16_t first_texture;  // the model's first texture slot in ObjBitmapPtrs
	uint8_t simpler_model;   // number + 1 of the model drawn instead at a distance, 0 none
};

struct robot_info;

// A model farther than this many times its radius (more for each further step) is drawn as its
// simpler model; weapons draw their inner model within twice this many units.
extern int Simple_model_threshhold_scale;

// The models and how many are in use.
extern polymodel Polygon_models[MAX_POLYGON_MODELS];
extern int N_polygon_models;
// The model shown while an object of each model dies, and after its death; -1 none.
extern int Dying_modelnums[MAX_POLYGON_MODELS];
extern int Dead_modelnums[MAX_POLYGON_MODELS];
// The file each model-file model was read from.
extern char Pof_names[MAX_POLYGON_MODELS][POF_NAME_LENGTH + 1];
// The point buffer of every model drawing.
extern g3_point robot_points[MAX_POLYGON_VECS];
// The textures of the model being drawn: bitmaps and their indices.
extern grs_bitmap *texture_list[MAX_POLYOBJ_TEXTURES];
extern bitmap_index texture_list_index[MAX_POLYOBJ_TEXTURES];
// The animation angles of the model file being read, by state and sub-object.
extern vms_angles anim_angs[N_ANIM_STATES][MAX_SUBMODELS];

void init_polygon_models();

// One record's binary form (734 bytes); the byte code is not read and the record has none yet.
// A short read is fatal, as are more than MAX_SUBMODELS sub-objects, more than
// MAX_POLYOBJ_TEXTURES textures or a negative byte-code size.
void polymodel_read(polymodel *pm, PHYSFS_File *fp);
int polymodel_read_n(polymodel *pm, int n, PHYSFS_File *fp);
// Reads the record's byte code (replacing any it held) and checks it: the whole stream, each
// sub-object's stream, the sub-object tree; then the texture scan. Fatal when any check fails.
void polygon_model_data_read(polymodel *pm, PHYSFS_File *fp);

// Reads a model file into the record; with a robot type, its guns and animation states too.
// Every failure is fatal.
void read_model_file(polymodel *pm, const char *filename, robot_info *r);
// Reads a model file into the next free record, with the textures first_texture on; returns its
// number. Fatal unless the model uses exactly n_textures textures.
int load_polygon_model(const char *filename, int n_textures, int first_texture, robot_info *r);

void free_model(polymodel *pm);
// Frees the byte code of every model in use; the count stays.
void free_polygon_models();
// The sub-objects' bounds from the points that begin their streams, and the model's, each
// sub-object's points moved by its offset in its parent.
void polyobj_find_min_max(polymodel *pm);

// The points a sub-object's stream begins with (up to capacity of them into out) and the index
// of the first; returns how many it defines, 0 when it begins with no point definition.
int polymodel_submodel_points(const polymodel &pm, int submodel, int &first_index, vms_vector *out, int capacity);
// The model's textures (or the alternative ones) into texture_list and texture_list_index, paged
// in, all of them again when the cache was emptied meanwhile.
std::span<grs_bitmap *const> page_in_model_textures(const polymodel &po, const bitmap_index *alt_textures);
// Draws the model at the position (the object's frame), or farther away its simpler model.
// anim_angles: null, or MAX_SUBMODELS angles; glow_values: null, or POLYOBJ_GLOW_VALUES values;
// alt_textures: null, or the model's n_textures bitmaps in place of its own. With flags, only
// the sub-objects of the set bits (bit k for sub-object k), each centred on its bounds. Model
// numbers outside the table draw nothing.
void draw_polygon_model(const vms_vector &pos, const vms_matrix *orient, const vms_angles *anim_angles, int model_num,
                        int flags, const g3_lrgb &light, const fix *glow_values, const bitmap_index *alt_textures);
// Clears the current canvas to black and draws the model alone in a frame of its own, turned by
// the angles, at a distance that fits its radius.
void draw_model_picture(int model_num, const vms_angles &orient_angles);
