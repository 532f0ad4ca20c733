#include "main/program.h"
#include "util/console.h"
#include "util/error.h"

int main(int argc, char **argv)
{
	int status = 0;
	try {
		status = SDL_main(argc, argv);
	} catch (const leave_events &) {
		// Every loop that can see it handles it; should one escape, the exit path still runs.
		con_printf(CON_URGENT, "LeaveEvents outside every event loop\n");
	}
	error_set_exiting();
	return status;
}
