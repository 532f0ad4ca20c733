#pragma once
// The game text table: the user-visible texts of the data archive, by number. It comes as a
// plain file or a scrambled one; the scrambling also protects other text files, which use the
// unscrambling routines here.

constexpr int N_TEXT_STRINGS = 649;

// The texts by number; every entry points to a terminated text once load_text has run.
extern char *Text_string[N_TEXT_STRINGS];

// Loads the table from the "-text" file or "quelvor.tex", else the scrambled "quelvor.txb",
// whose scrambling constant it finds and keeps for every later unscrambling; fatal when neither
// opens, no constant decodes the scrambled one, or the file is malformed.
void load_text();
void free_text();
// The scrambling constant every unscrambling uses: the one found in the scrambled table when it
// was read (until it is freed), else our own writers'.
extern unsigned char Text_scramble_key;
// Unscrambles a zero-terminated line in place, up to its terminating zero.
void decode_text_line(char *p);
// Unscrambles len bytes in place, leaving line feeds as they are.
void decode_text(char *buf, int len);
