/*
 * Turns a variadic argument list into a menu: the leading strings become its buttons and the
 * formatted text its subtitle. The waiting calls keep the items and text on the stack, since
 * newmenu_do runs the menu before it returns. The call that returns at once keeps copies in a heap
 * object instead, passed to the menu's callback as userdata and freed there when the window
 * closes.
 */
#include "ui/messagebox.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

// Takes the button texts and the formatted text of a message box off the argument list; the
// format must be the caller's own.
static int read_messagebox_args(int nchoices, va_list args, const char *choices[NM_MAX_CHOICES],
                                char (&text)[NM_MESSAGEBOX_TEXT + 1])
{
	int n = 0;
	for (int i = 0; i < nchoices; ++i) {
		const char *c = va_arg(args, const char *);
		// Choices past the limit are still taken off the list, because the format comes after
		// them: of seven choices two are dropped, and the next va_arg yields the format.
		if (n < NM_MAX_CHOICES)
			choices[n++] = c;
	}
	const char *format = va_arg(args, const char *);
	if (format)
		std::vsnprintf(text, sizeof text, format, args);
	else
		text[0] = 0;
	return n;
}

static int messagebox_va(const char *title, newmenu_subfunction subfunction, void *userdata, int nchoices, va_list args)
{
	const char *choices[NM_MAX_CHOICES] = {};
	char text[NM_MESSAGEBOX_TEXT + 1];
	const int n = read_messagebox_args(nchoices, args, choices, text);
	newmenu_item items[NM_MAX_CHOICES] = {};
	for (int i = 0; i < n; ++i) {
		items[i].type = NM_TYPE_MENU;
		// The menu code edits the text of input items only, so the cast does not let it write to a
		// button's string.
		items[i].text = const_cast<char *>(choices[i]);
	}
	return newmenu_do(title, text, n, items, subfunction, userdata);
}

int nm_messagebox(const char *title, int nchoices, ...)
{
	va_list args;
	va_start(args, nchoices);
	const int r = messagebox_va(title, nullptr, nullptr, nchoices, args);
	va_end(args);
	return r;
}

int nm_messagebox1(const char *title, newmenu_subfunction subfunction, void *userdata, int nchoices, ...)
{
	va_list args;
	va_start(args, nchoices);
	const int r = messagebox_va(title, subfunction, userdata, nchoices, args);
	va_end(args);
	return r;
}

namespace {
// What a box that nobody waits for keeps until its window closes.
struct fixedfont_box {
	newmenu_item items[NM_MAX_CHOICES] = {};
	std::string choices[NM_MAX_CHOICES];
	std::string title;
	char text[NM_MESSAGEBOX_TEXT + 1] = {};
};
} // namespace

static int fixedfont_box_handler(newmenu *, const event_record *event, void *userdata)
{
	// Answering 0 afterwards lets the menu's own handler go on and free the menu.
	if (event->type == EVENT_WINDOW_CLOSE)
		std::unique_ptr<fixedfont_box>(static_cast<fixedfont_box *>(userdata)).reset();
	return 0;
}

newmenu *nm_messagebox_fixedfont(const char *title, int nchoices, ...)
{
	auto box = std::make_unique<fixedfont_box>();
	const char *choices[NM_MAX_CHOICES] = {};
	va_list args;
	va_start(args, nchoices);
	const int n = read_messagebox_args(nchoices, args, choices, box->text);
	va_end(args);
	for (int i = 0; i < n; ++i) {
		// A null choice becomes an empty button.
		box->choices[i] = choices[i] ? choices[i] : "";
		box->items[i].type = NM_TYPE_MENU;
		box->items[i].text = box->choices[i].data();
	}
	if (title)
		box->title = title;
	// Until the menu exists the box belongs to the unique_ptr, so a failed opening frees it on
	// return.
	newmenu *menu = newmenu_do_fixedfont(title ? box->title.c_str() : nullptr, box->text, n, box->items,
	                                     fixedfont_box_handler, box.get(), 0, nullptr);
	if (menu)
		box.release();  // the box's window frees it
	return menu;
}
