/*
 * Reads one input file, or standard input, into a buffer that can grow. InputReaderOpen allocates
 * the buffer and does the first fill. InputReaderFill slides the unread bytes to the front and
 * reads more behind them. InputReaderOffset adds the bytes slid off so far to pos. A byte total
 * shared by every reader of the process is passed to the listener after each read that brings
 * data.
 */
#include "input_reader.h"

#include <stdlib.h>
#include <string.h>

#include "platform/input_file.h"

static InputReadListener *read_listener = NULL;
static long long bytes_read = 0;

void
InputReaderSetListener(InputReadListener *listener)
{
    read_listener = listener;
}

int
InputReaderOpen(InputReader *r, const char *name, size_t block)
{
    memset(r, 0, sizeof(*r));
    r->capacity = block;
    r->buf = malloc(block);
    if (strcmp(name, "-") == 0) {
        r->file = stdin;
    } else {
        r->file = PlatformOpenRegularFile(name);
        r->owns_file = 1;
    }
    if (r->buf == NULL || r->file == NULL) {
        /* Close copes with a half-opened reader: the memset leaves file NULL unless an open
           succeeded, and buf may be NULL. */
        InputReaderClose(r);
        return -1;
    }
    InputReaderFill(r);
    if (ferror(r->file)) {
        InputReaderClose(r);
        return -1;
    }
    return 0;
}

size_t
InputReaderFill(InputReader *r)
{
    size_t unread = r->end - r->pos;
    size_t got;

    if (r->pos > 0) {
        memmove(r->buf, r->buf + r->pos, unread);
        r->consumed_before += (long)r->pos;
        r->pos = 0;
        r->end = unread;
    }
    /* The buffer doubles only when the unread bytes fill all of it, so fread always has room: 4096
       unread bytes in a 4096-byte buffer become an 8192-byte buffer. */
    if (r->end == r->capacity) {
        unsigned char *bigger = realloc(r->buf, r->capacity * 2);

        if (bigger == NULL) {
            r->read_error = 1;
            r->at_eof = 1;
            return 0;
        }
        r->buf = bigger;
        r->capacity *= 2;
    }
    if (r->at_eof)
        return 0;
    got = fread(r->buf + r->end, 1, r->capacity - r->end, r->file);
    if (got == 0) {
        r->at_eof = 1;
        r->read_error = ferror(r->file) != 0;
    } else {
        /* The total counts every reader of the process, not only this one. */
        bytes_read += (long long)got;
        if (read_listener != NULL)
            read_listener(bytes_read);
    }
    r->end += got;
    return got;
}

long
InputReaderOffset(const InputReader *r)
{
    /* With consumed_before 8192 and pos 100, the next unread byte is at file offset 8292. */
    return r->consumed_before + (long)r->pos;
}

void
InputReaderClose(InputReader *r)
{
    if (r->file != NULL && r->owns_file)
        fclose(r->file);
    free(r->buf);
    r->file = NULL;
    r->buf = NULL;
}
