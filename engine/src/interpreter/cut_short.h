/* Whether a job's print data was cut short: follows the bytes of one PCL 5 or
 * PCL XL job as they are read and tells, when the data has ended, whether it
 * ended inside a data transfer (PCL 5: raster rows, a font or pattern
 * download, any command whose byte count runs past the end, or a macro
 * definition that is never ended) or before its
 * PCL XL session ended (inside a page, an operator or its data). The
 * interpreters end such a job quietly with the pages they have. */
#ifndef PIXMORA_CUT_SHORT_H
#define PIXMORA_CUT_SHORT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    int pcl_xl;              /* the job is PCL XL, else PCL 5 */
    int state;
    int lost;                /* bytes the check cannot follow: no verdict */
    unsigned long remaining; /* bytes of data (or of a value) still to come */
    unsigned long value;     /* PCL 5: the number being read; PCL XL: a length */
    int negative;            /* PCL 5: the number has a minus sign */
    int fraction;            /* PCL 5: the number's digits after its point */
    int garbage;             /* PCL 5: stray characters inside the number */
    unsigned char command_class, group;
    int after_data;          /* the state to go on in once the data is read */
    int defining_macro;      /* PCL 5: a macro definition is open */
    int big_endian;          /* PCL XL: the stream's byte order */
    int length_bytes;        /* PCL XL: bytes of the length being read */
    int element_size;        /* PCL XL: bytes per element of an array */
    int session_open;        /* PCL XL: BeginSession without its EndSession yet */
    int values_pending;      /* PCL XL: values or attributes without their operator */
} CutShortCheck;

/* A new job: pcl_xl when its language is PCL XL (its data starts with the
 * stream header), else PCL 5. */
void CutShortStart(CutShortCheck *check, int pcl_xl);

/* The next bytes of the job, each byte once, in order. */
void CutShortFeed(CutShortCheck *check, const unsigned char *data, size_t length);

/* Once the job's data has ended: NULL when it ended whole, else what it ended
 * inside, as words for a message ("inside a data transfer"). */
const char *CutShortReason(const CutShortCheck *check);

#ifdef __cplusplus
}
#endif

#endif
