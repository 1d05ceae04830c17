/* Files that are not print data: documents and images of other formats, and
 * jobs that PJL hands to a language the interpreter does not render. Printed
 * as PCL they would come out as pages of garbage text, so the top level
 * refuses them. */
#ifndef PIXMORA_NON_PRINT_FORMATS_H
#define PIXMORA_NON_PRINT_FORMATS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The name of the format whose signature starts data (length bytes: the start
 * of a job, at least 18 bytes unless the data ends sooner), or NULL when the
 * data may be print data. */
const char *NonPrintFormat(const unsigned char *data, size_t length);

/* Whether a PJL language value (ENTER or SET LANGUAGE) names a language the
 * interpreter does not render: anything but the PCL family (PCL, PCLXL and
 * the printers' own dialects) and HP-GL/2 (any name with "GL" in it, which
 * the interpreter reads as HP-GL/2 within PCL); "auto", the default, names
 * none. */
int IsNonPrintLanguage(const char *language);

#ifdef __cplusplus
}
#endif

#endif
