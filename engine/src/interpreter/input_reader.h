/* Buffered reading of one input file for the GhostPCL top level: the data an
 * interpreter left unread stays in the buffer, and more is read behind it. */
#ifndef PIXMORA_INPUT_READER_H
#define PIXMORA_INPUT_READER_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    FILE *file;
    int owns_file;          /* 0 for standard input */
    unsigned char *buf;
    size_t capacity;
    size_t pos;             /* next unread byte */
    size_t end;             /* end of the data in buf */
    long consumed_before;   /* file offset of buf[0] */
    int at_eof;             /* no more data: the end of the file, or a read error */
    int read_error;         /* the data ended because a read failed */
} InputReader;

/* Opens name ("-" is standard input) with a buffer of block bytes and reads
 * the first block. Returns 0, or -1 (reader closed) when the file cannot be
 * opened or read, or is not a regular file when it is opened. */
int InputReaderOpen(InputReader *r, const char *name, size_t block);

/* Moves the unread bytes to the front and reads more behind them; grows the
 * buffer when the unread bytes fill it. Returns the number of new bytes; 0
 * once the data has ended, with read_error set when a read failed (or the
 * buffer could not grow) rather than the file ending. */
size_t InputReaderFill(InputReader *r);

/* File offset of the next unread byte. */
long InputReaderOffset(const InputReader *r);

void InputReaderClose(InputReader *r);

/* Told, on the reading thread, of the bytes all readers of this process have
 * read so far, each time a read brings more: how far the input has gone,
 * whatever the interpreter makes of it. NULL: nobody is told. */
typedef void InputReadListener(long long bytes);
void InputReaderSetListener(InputReadListener *listener);

#ifdef __cplusplus
}
#endif

#endif
