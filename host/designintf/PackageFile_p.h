// Private to the designer interfaces, not API: the check a package file passes before it is opened.
#pragma once

#include <string>

namespace host::detail {

// Raises EDesignError ("Cannot load package FileName: why", one line) unless FileName is an ELF shared object of
// this machine whose program headers and segments, and section headers when it has them, lie within the file.
// The dynamic loader maps the segments as the headers say, so a file cut short would fault on first touch
// (SIGBUS) instead of failing to open.
void CheckPackageFile(const std::string& FileName);

} // namespace host::detail
