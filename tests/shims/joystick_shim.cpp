// Preloaded into a test program, makes named pipes look like Linux joystick devices to SDL: the
// joystick driver's queries on a pipe named in SDL_JOYSTICK_DEVICE (its number of axes and
// buttons, its name and version) are answered from QSHIM_JOY<n> = "AXES BUTTONS NAME" for the
// n-th path (from 0); the test writes the events into the pipe as js_event records. Every
// other call goes to the C library.
#include <dlfcn.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Which of the configured paths the descriptor is open on, or -1.
int joystick_index(int fd)
{
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
		return -1;
	char link[64], path[4096];
	std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	const ssize_t n = readlink(link, path, sizeof path - 1);
	const char *devices = std::getenv("SDL_JOYSTICK_DEVICE");
	if (n <= 0 || !devices)
		return -1;
	path[n] = 0;
	std::string list = devices;
	int index = 0;
	for (std::size_t start = 0;; ++index) {
		const std::size_t end = list.find(':', start);
		if (list.compare(start, end == std::string::npos ? std::string::npos : end - start, path) == 0)
			return index;
		if (end == std::string::npos)
			return -1;
		start = end + 1;
	}
}

struct joystick_config {
	int axes = 0, buttons = 0;
	char name[128] = "";
};

bool config_of(int index, joystick_config &c)
{
	char var[32];
	std::snprintf(var, sizeof var, "QSHIM_JOY%d", index);
	const char *v = std::getenv(var);
	int used = 0;
	if (!v || std::sscanf(v, "%d %d %n", &c.axes, &c.buttons, &used) < 2)
		return false;
	std::snprintf(c.name, sizeof c.name, "%s", v + used);
	return true;
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...)
{
	va_list ap;
	va_start(ap, request);
	void *arg = va_arg(ap, void *);
	va_end(ap);
	using ioctl_fn = int (*)(int, unsigned long, ...);
	static const auto real = reinterpret_cast<ioctl_fn>(dlsym(RTLD_NEXT, "ioctl"));

	joystick_config c;
	const int index = joystick_index(fd);
	if (index < 0 || !config_of(index, c))
		return real(fd, request, arg);
	if (request == JSIOCGVERSION) {
		*static_cast<__u32 *>(arg) = 0x020100;
		return 0;
	}
	if (request == JSIOCGAXES) {
		*static_cast<__u8 *>(arg) = static_cast<__u8>(c.axes);
		return 0;
	}
	if (request == JSIOCGBUTTONS) {
		*static_cast<__u8 *>(arg) = static_cast<__u8>(c.buttons);
		return 0;
	}
	if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == 0x13) {
		const std::size_t size = _IOC_SIZE(request);
		std::strncpy(static_cast<char *>(arg), c.name, size);
		if (size)
			static_cast<char *>(arg)[size - 1] = 0;
		return static_cast<int>(std::strlen(static_cast<char *>(arg)));
	}
	// Not an event device, nothing else.
	errno = EINVAL;
	return -1;
}
