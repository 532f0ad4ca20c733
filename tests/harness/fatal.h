#pragma once
// Catching fatal errors in unit tests: while a fatal_guard lives, Error throws fatal_error
// (carrying the exit message) instead of ending the process.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "util/error.h"

struct fatal_error : std::runtime_error {
	using std::runtime_error::runtime_error;
};

inline void throwing_exit(int)
{
	throw fatal_error(exit_message);
}

struct fatal_guard {
	fatal_guard() { set_error_exit(throwing_exit); }
	~fatal_guard() { set_error_exit(nullptr); }
	fatal_guard(const fatal_guard &) = delete;
	fatal_guard &operator=(const fatal_guard &) = delete;
};

// Runs the statement and returns the fatal message it ended with, or "" when it did not end.
template <class F> std::string fatal_message_of(F &&f)
{
	fatal_guard guard;
	try {
		f();
	} catch (const fatal_error &e) {
		return e.what();
	}
	return "";
}
