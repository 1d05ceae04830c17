# Writes the desktop entry at install time, when the prefix is known: Exec names
# the installed program by its absolute path, quoted as desktop entries require
# (a prefix may hold blanks or other reserved characters).
# Run with cmake -P and: PREFIX, DESTDIR (may be empty), TEMPLATE, PROGRAM (path
# below the prefix), ENTRY_DIR (below the prefix).
cmake_minimum_required(VERSION 3.25)
set(_program "${PREFIX}/${PROGRAM}")
# Inside double quotes '"', '`', '$' and '\' take a backslash; the entry's own
# string escaping then doubles every backslash.
string(REPLACE "\\" "\\\\" _quoted "${_program}")
foreach(_c "\"" "`" "$")
  string(REPLACE "${_c}" "\\${_c}" _quoted "${_quoted}")
endforeach()
string(REPLACE "\\" "\\\\" _quoted "${_quoted}")
string(REPLACE "%" "%%" _quoted "${_quoted}")
set(PIXMORA_EXEC "\"${_quoted}\"")
file(READ "${TEMPLATE}" _entry)
string(REPLACE "@PIXMORA_EXEC@" "${PIXMORA_EXEC}" _entry "${_entry}")
set(_target "${DESTDIR}${PREFIX}/${ENTRY_DIR}/pixmora-converter.desktop")
message(STATUS "Installing: ${_target}")
get_filename_component(_folder "${_target}" DIRECTORY)
file(MAKE_DIRECTORY "${_folder}")
file(WRITE "${_target}" "${_entry}")
