#include "view/hud.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "util/console.h"

hudmsg HUD_messages[HUD_MAX_NUM_STOR];
int HUD_nmessages = 0;

int HUD_init_message(int class_flag, const char *format, ...)
{
	char text[HUD_MESSAGE_LENGTH + 1];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);

	if (class_flag == HM_CONSOLE) {
		con_printf(CON_HUD, "%s\n", text);
		return 1;
	}
	if (class_flag & HM_MAYDUPL)
		for (int i = 0; i < HUD_nmessages; ++i)
			if (!std::strcmp(HUD_messages[i].message, text))
				return 0;
	if (HUD_nmessages == HUD_MAX_NUM_STOR) {
		std::memmove(HUD_messages, HUD_messages + 1, sizeof HUD_messages[0] * (HUD_MAX_NUM_STOR - 1));
		--HUD_nmessages;
	}
	std::memcpy(HUD_messages[HUD_nmessages].message, text, sizeof text);
	++HUD_nmessages;
	con_printf(CON_HUD, "%s\n", text);
	return 1;
}
