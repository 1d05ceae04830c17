/* C entry of our GhostPCL top level (gpcl_top.c); engine::RunInterpreter wraps it. */
#ifndef PIXMORA_GPCL_TOP_H
#define PIXMORA_GPCL_TOP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the interpreter over argv as engine::RunInterpreter documents it, with
 * the resident PCL fonts taken from font_folder (a folder path ending in '/').
 * Not re-entrant. */
int GpclRun(int argc, char **argv, int *page_count, int *file_number,
            const char *font_folder);

#ifdef __cplusplus
}
#endif

#endif
