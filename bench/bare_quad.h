#pragma once
// What a bare SDL and OpenGL program draws, the measure the renderer's figures are given against:
// one quad over the whole window with a 64 x 64 texture (nearest texels, modulated by white), no
// blending, depth or alpha test, then the swap and the clear. Drawn through the engine's entry
// points in the engine's window, with every OpenGL setting saved before and put back after, so
// that what the engine knows of the state stays true.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "graphics/gr.h"
#include "graphics/ogl_entry.h"
#include "graphics/ogl_video.h"

namespace bench {

class bare_quad {
public:
	bare_quad()
	{
		std::vector<uint8_t> texels(64 * 64 * 3);
		for (std::size_t i = 0; i < texels.size(); ++i)
			texels[i] = static_cast<uint8_t>((i * 37 + i / 192 * 11) & 0xff);
		dglPushAttrib(GL_ALL_ATTRIB_BITS);
		dglGenTextures(1, &texture_);
		dglBindTexture(GL_TEXTURE_2D, texture_);
		dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		dglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		dglPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		dglTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
		dglPopAttrib();
	}
	~bare_quad() { dglDeleteTextures(1, &texture_); }
	bare_quad(const bare_quad &) = delete;
	bare_quad &operator=(const bare_quad &) = delete;

	// One frame of the bare program.
	void frame() const
	{
		dglPushAttrib(GL_ALL_ATTRIB_BITS);
		dglPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
		dglMatrixMode(GL_PROJECTION);
		dglPushMatrix();
		dglLoadIdentity();
		dglOrtho(0, 1, 0, 1, -1, 1);
		dglMatrixMode(GL_MODELVIEW);
		dglPushMatrix();
		dglLoadIdentity();
		dglViewport(0, 0, SWIDTH, SHEIGHT);
		dglDisable(GL_BLEND);
		dglDisable(GL_DEPTH_TEST);
		dglDisable(GL_ALPHA_TEST);
		dglDisable(GL_CULL_FACE);
		dglEnable(GL_TEXTURE_2D);
		dglBindTexture(GL_TEXTURE_2D, texture_);
		dglTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
		static const GLfloat vertices[8] = {0, 0, 1, 0, 1, 1, 0, 1};
		static const GLfloat texcoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
		dglColor4f(1, 1, 1, 1);
		dglEnableClientState(GL_VERTEX_ARRAY);
		dglEnableClientState(GL_TEXTURE_COORD_ARRAY);
		dglVertexPointer(2, GL_FLOAT, 0, vertices);
		dglTexCoordPointer(2, GL_FLOAT, 0, texcoords);
		dglDrawArrays(GL_TRIANGLE_FAN, 0, 4);
		dglMatrixMode(GL_PROJECTION);
		dglPopMatrix();
		dglMatrixMode(GL_MODELVIEW);
		dglPopMatrix();
		dglPopClientAttrib();
		dglPopAttrib();
		SDL_GL_SwapBuffers();
		dglClear(GL_COLOR_BUFFER_BIT);
	}

	// Frames a second over `frames` frames after `warm_up` more.
	double fps(int frames, int warm_up = 100) const
	{
		for (int i = 0; i < warm_up; ++i)
			frame();
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < frames; ++i)
			frame();
		return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

private:
	GLuint texture_ = 0;
};

} // namespace bench
