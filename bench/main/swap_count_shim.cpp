// Preloaded into the program by bench_play: counts the frames it shows. Each SDL_GL_SwapBuffers
// goes on to SDL's own and then raises a 64-bit count in the file named in QBENCH_SWAPS (mapped
// shared, so that the bench reads it while the program runs).
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<uint64_t> *counter()
{
	static std::atomic<uint64_t> *shared = [] () -> std::atomic<uint64_t> * {
		const char *path = std::getenv("QBENCH_SWAPS");
		if (!path)
			return nullptr;
		const int fd = open(path, O_RDWR | O_CREAT, 0644);
		if (fd < 0)
			return nullptr;
		if (ftruncate(fd, sizeof(uint64_t)) != 0) {
			close(fd);
			return nullptr;
		}
		void *p = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
		close(fd);
		return p == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t> *>(p);
	}();
	return shared;
}

} // namespace

extern "C" void SDL_GL_SwapBuffers()
{
	static auto *real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
	if (real)
		real();
	if (std::atomic<uint64_t> *c = counter())
		c->fetch_add(1, std::memory_order_relaxed);
}
