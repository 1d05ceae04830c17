/* Whether a job's print data was cut short: follows the bytes of one PCL 5 or
 * PCL XL job as they are read and tells, when the data has ended, whether it
 * ended inside a data transfer (PCL 5: raster rows, a font or pattern
 * download, any command whose byte count runs past the end, or a macro
 * definition that is never ended), before the mark that closes a job which
 * opened with one (PCL 5: the job-start escape of a job PJL began, or the
 * printer reset of a job that starts with one), or before its PCL XL session
 * ended (inside a page, an operator or its data). The interpreters end such a
 * job quietly with the pages they have.
 *
 * It also tells which bytes at the end of the data seen so far are a
 * print-to-file trailer after the job's end (^D, ^Z, NULs and blanks after
 * the closing mark): no part of the job, though the interpreter would draw a
 * page for them. */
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
    int framed;              /* PCL 5: PJL began the job; only its job-start escape ends it */
    int opening;             /* PCL 5: how far the job's first command has been read */
    int opened_by_reset;     /* PCL 5: the job starts with a printer reset */
    int closed;              /* the last command closes a page or the job (PCL XL: the session) */
    unsigned long trailer;   /* trailer bytes since the closing mark */
    int big_endian;          /* PCL XL: the stream's byte order */
    int length_bytes;        /* PCL XL: bytes of the length being read */
    int element_size;        /* PCL XL: bytes per element of an array */
    int session_open;        /* PCL XL: BeginSession without its EndSession yet */
    int values_pending;      /* PCL XL: values or attributes without their operator */
} CutShortCheck;

/* A new job: pcl_xl when its language is PCL XL (its data starts with the
 * stream header), else PCL 5; framed when PJL began it after a job-start
 * escape, so that its data must end in a job-start escape too. */
void CutShortStart(CutShortCheck *check, int pcl_xl, int framed);

/* The next bytes of the job, each byte once, in order. */
void CutShortFeed(CutShortCheck *check, const unsigned char *data, size_t length);

/* Once the job's data has ended: NULL when it ended whole, else what it ended
 * inside or before, as words for a message ("inside a data transfer"). A
 * job's data that ends in a job-start escape has ended whole when it is
 * PCL 5; PCL XL's session must have ended before it. */
const char *CutShortReason(const CutShortCheck *check);

/* How many of the last bytes fed are a print-to-file trailer (^D, ^Z, NULs,
 * blanks) after a mark that closed the job, a page or the PCL XL session;
 * 0 when the data fed does not end so. */
unsigned long CutShortTrailer(const CutShortCheck *check);

/* What programs that print to a file add after a job: ^D, ^Z, NULs, blanks
 * and line ends. */
int IsTrailerByte(unsigned char ch);

#ifdef __cplusplus
}
#endif

#endif
