/* Opening an input print file for reading, for the interpreter's C top level. */
#ifndef PIXMORA_PLATFORM_INPUT_FILE_H
#define PIXMORA_PLATFORM_INPUT_FILE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens path for binary reading when, at the moment it is opened, it names a
 * regular file (links are followed) on a file system that stores files.
 * Anything else (a FIFO, a device, a socket, a folder, a file of /proc, /sys
 * or another file system the kernel makes up) is refused without waiting for
 * it. NULL when refused or when the file cannot be opened. */
FILE *PlatformOpenRegularFile(const char *path);

#ifdef __cplusplus
}
#endif

#endif
