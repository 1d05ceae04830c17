/* C entry of our GhostPCL top level (gpcl_top.c); engine::RunInterpreter wraps it. */
#ifndef PIXMORA_GPCL_TOP_H
#define PIXMORA_GPCL_TOP_H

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
 * Not re-entrant: RunInterpreter serialises the calls. */
int GpclRun(int argc, char **argv, int *page_count, int *file_number,
            const char *font_folder, GpclMessages messages);

#ifdef __cplusplus
}
#endif

#endif
