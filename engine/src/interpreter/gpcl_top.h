/* C entry of our GhostPCL top level (gpcl_top.c); engine::RunInterpreter wraps it. */
#ifndef PIXMORA_GPCL_TOP_H
#define PIXMORA_GPCL_TOP_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the interpreter's messages go: write(context, text, length) for every
 * piece it writes, or standard error when write is NULL. */
typedef struct {
    void (*write)(void *context, const char *text, int length);
    void *context;
} GpclMessages;

/* Runs the interpreter over argv as engine::RunInterpreter documents it, with
 * the resident PCL fonts taken from font_folder (a folder path ending in '/').
 * Pages wider or taller than the encoder writes (RENDIX_MAX_SIDE pixels at the
 * chosen resolution) are refused before they are rendered. Returns 0, 1 when
 * every input was processed but a job ended with an error in its print data
 * or was cut short, or -1 (also for a job that is another file format or in
 * another language than PCL, refused before it is rendered). Not re-entrant:
 * RunInterpreter serialises the calls. */
int GpclRun(int argc, char **argv, int *page_count, int *file_number,
            const char *font_folder, GpclMessages messages);

/* The most the interpreter's allocator hands out in one call: about 1 GB
 * for the print data's own needs beyond the whole-page buffer. */
size_t GpclMemoryLimit(void);

/* Called before every page is written, with its size in pixels and its number
 * of copies, and again with copies 1 before each further copy's page file is
 * opened (the pages written so far told first). A negative result refuses
 * the page and ends the call with -1; the check reports its own message.
 * NULL: no check. Process-wide, like GpclRun. */
typedef int GpclPageCheck(void *data, int width, int height, int copies);
void GpclSetPageCheck(GpclPageCheck *check, void *data);

/* Told on the calling thread, as the interpreter goes through its input,
 * whenever the number of pages the call's device has written rises: pages is
 * that number, and the page files numbered up to it are complete and closed.
 * NULL: nobody is told. Process-wide, like GpclRun. */
typedef void GpclPagesWritten(void *data, long pages);
void GpclSetPagesWritten(GpclPagesWritten *sink, void *data);

#ifdef __cplusplus
}
#endif

#endif
