#include "cut_short.h"

#include <string.h>

enum {
    /* PCL 5 */
    kText,
    kEscape,
    kClass,     /* after a parameterised character: a group character may follow */
    kParameter, /* a number and its parameter character */
    kData,
    kDisplay,   /* display functions: every byte is printed, up to ESC Z */
    kDisplayEscape,
    kPclEnded,  /* after a job-start escape */
    /* PCL XL */
    kXlHeader,  /* the stream header line */
    kXlTag,
    kXlSkip,    /* the rest of a value, an attribute id or data */
    kXlArrayLengthType,
    kXlLength,
    kXlEnded,   /* after a job-start escape */
};

enum { kEsc = 0x1b, kFormFeed = 0x0c };
static const unsigned long kCountLimit = 0x7fffffffUL;

int
IsTrailerByte(unsigned char ch)
{
    return ch == 0x04 || ch == 0x1a || ch == 0 || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

/* A byte of the job's text: a trailer byte after a closing mark is counted,
 * any other byte opens the page again. */
static void
TextByte(CutShortCheck *c, unsigned char ch)
{
    if (c->closed && IsTrailerByte(ch)) {
        c->trailer++;
    } else {
        c->closed = ch == kFormFeed;
        c->trailer = 0;
    }
}

/* Sets whether the command just read closes a page or the job. */
static void
Closes(CutShortCheck *c, int closes)
{
    c->closed = closes;
    c->trailer = 0;
}

/* ---------------- PCL 5 ---------------- */

/* Commands followed by as many bytes of data as their value says. */
static int
TransfersData(unsigned char command_class, unsigned char group, unsigned char command)
{
    return command == 'W' || (command_class == '&' && group == 'p' && command == 'X') ||
           (command_class == '*' && group == 'b' && command == 'V');
}

static void
StartNumber(CutShortCheck *c)
{
    c->state = kParameter;
    c->value = 0;
    c->negative = c->fraction = c->garbage = 0;
}

/* A parameter character ends the number: the command is carried out, its
 * data read, and a lower-case character lets another number follow. */
static void
Command(CutShortCheck *c, unsigned char ch)
{
    const int combined = ch >= 0x60 && ch <= 0x7e;
    const unsigned char command = combined ? (unsigned char)(ch - 32) : ch;
    const int next = combined ? kParameter : kText;

    /* ESC & f 0 X starts a macro definition, ESC & f 1 X ends it. */
    if (c->command_class == '&' && c->group == 'f' && command == 'X' && !c->negative && c->value <= 1)
        c->defining_macro = c->value == 0;
    /* The job-start escape ends the job. */
    if (c->command_class == '%' && c->group == 0 && command == 'X' && c->negative && c->value == 12345) {
        c->state = kPclEnded;
        return;
    }
    /* A page eject (ESC & l 0 H) and the end of raster graphics (ESC * r B,
     * ESC * r C) close a page, as a form feed does. */
    Closes(c, (c->command_class == '&' && c->group == 'l' && command == 'H' && c->value == 0) ||
                  (c->command_class == '*' && c->group == 'r' && (command == 'B' || command == 'C')));
    if (TransfersData(c->command_class, c->group, command) && !c->negative && c->value > 0) {
        c->remaining = c->value;
        c->after_data = next;
        c->state = kData;
    } else if (next == kParameter) {
        StartNumber(c);
    } else {
        c->state = kText;
    }
}

/* Returns the bytes used: 0 when ch is to be read again in the new state. */
static size_t
FeedPcl(CutShortCheck *c, const unsigned char *p, size_t n)
{
    const unsigned char ch = p[0];

    switch (c->state) {
    case kText:
        /* The job opens with a printer reset when that is its first command,
         * after any blanks. */
        if (c->opening == 0 && !IsTrailerByte(ch))
            c->opening = ch == kEsc ? 1 : 2;
        if (ch == kEsc)
            c->state = kEscape;
        else
            TextByte(c, ch);
        return 1;
    case kEscape:
        if (c->opening == 1) {
            c->opened_by_reset = ch == 'E';
            c->opening = 2;
        }
        if (ch >= 0x21 && ch <= 0x2f) {
            c->command_class = ch;
            c->state = kClass;
        } else if (ch == 'Y') {
            c->state = kDisplay;
            Closes(c, 0);
        } else if (ch != kEsc) {
            c->state = kText;
            Closes(c, ch == 'E');
        }
        return 1;
    case kClass:
        StartNumber(c);
        if (ch >= 0x60 && ch <= 0x7e) {
            c->group = ch;
            return 1;
        }
        c->group = 0;
        return 0;
    case kParameter:
        if (c->garbage && ch >= ' ' && ch <= '?')
            return 1;
        c->garbage = 0;
        if (ch >= '0' && ch <= '9') {
            if (!c->fraction)
                c->value = c->value > (kCountLimit - 9) / 10 ? kCountLimit : c->value * 10 + (ch - '0');
        } else if (ch == '-') {
            c->negative = 1;
        } else if (ch == '.') {
            c->fraction = 1;
        } else if (ch == '+' || ch == ' ') {
            /* nothing */
        } else if (ch > ' ' && ch <= '?') {
            c->garbage = 1;
        } else if ((ch >= 0x40 && ch <= 0x5e) || (ch >= 0x60 && ch <= 0x7e)) {
            Command(c, ch);
        } else {
            c->state = kText;
            return 0;
        }
        return 1;
    case kData: {
        const size_t take = n < c->remaining ? n : (size_t)c->remaining;

        Closes(c, 0);
        c->remaining -= take;
        if (c->remaining == 0) {
            if (c->after_data == kParameter)
                StartNumber(c);
            else
                c->state = kText;
        }
        return take;
    }
    case kDisplay:
        if (ch == kEsc)
            c->state = kDisplayEscape;
        return 1;
    case kDisplayEscape:
        if (ch == 'Z')
            c->state = kText;
        else if (ch != kEsc)
            c->state = kDisplay;
        return 1;
    case kPclEnded:
        return n;
    }
    c->lost = 1;
    return n;
}

/* ---------------- PCL XL ---------------- */

/* Bytes of one value of the data types 0xc0 to 0xc5 (ubyte, uint16, uint32,
 * sint16, sint32, real32), by their low three bits. */
static const int kXlValueSize[8] = {1, 2, 4, 2, 4, 4, 0, 0};

static void
XlSkip(CutShortCheck *c, unsigned long bytes)
{
    c->remaining = bytes;
    c->state = bytes > 0 ? kXlSkip : kXlTag;
}

static void
XlLength(CutShortCheck *c, int bytes, int element_size)
{
    c->length_bytes = bytes;
    c->element_size = element_size;
    c->remaining = (unsigned long)bytes;
    c->value = 0;
    c->state = kXlLength;
}

static void
XlTag(CutShortCheck *c, unsigned char tag)
{
    const int size = kXlValueSize[tag & 7];

    if (tag == kEsc) {
        c->state = kXlEnded;
        return;
    }
    if (c->closed && IsTrailerByte(tag)) {
        c->trailer++;
        return;
    }
    c->trailer = 0;
    if (tag == 0 || (tag >= 0x09 && tag <= 0x0d) || tag == ' ')
        return; /* white space */
    c->closed = 0;
    if (tag >= 0x40 && tag <= 0xbf) { /* an operator */
        if (tag == 0x41) {
            c->session_open = 1;
        } else if (tag == 0x42) {
            c->session_open = 0;
            c->closed = 1;
        }
        c->values_pending = 0;
        return;
    }
    if (tag == 0xfa || tag == 0xfb) { /* an operator's data, after its length */
        XlLength(c, tag == 0xfa ? 4 : 1, 0);
        return;
    }
    c->values_pending = 1;
    if (tag >= 0xc0 && tag <= 0xc5) {
        XlSkip(c, (unsigned long)size);
    } else if (tag >= 0xc8 && tag <= 0xcd) {
        c->element_size = size;
        c->state = kXlArrayLengthType;
    } else if (tag >= 0xd0 && tag <= 0xd5) {
        XlSkip(c, 2UL * (unsigned long)size);
    } else if (tag >= 0xe0 && tag <= 0xe5) {
        XlSkip(c, 4UL * (unsigned long)size);
    } else if (tag == 0xf8 || tag == 0xf9) {
        XlSkip(c, tag == 0xf8 ? 1 : 2); /* an attribute id */
    } else {
        c->lost = 1; /* no such tag: the interpreter reports the error */
    }
}

static size_t
FeedXl(CutShortCheck *c, const unsigned char *p, size_t n)
{
    switch (c->state) {
    case kXlHeader:
        if (c->big_endian < 0)
            c->big_endian = p[0] == '(';
        if (p[0] == '\n')
            c->state = kXlTag;
        return 1;
    case kXlTag:
        XlTag(c, p[0]);
        return 1;
    case kXlSkip: {
        const size_t take = n < c->remaining ? n : (size_t)c->remaining;

        c->remaining -= take;
        if (c->remaining == 0)
            c->state = kXlTag;
        return take;
    }
    case kXlArrayLengthType:
        if (p[0] == 0xc0 || p[0] == 0xc1)
            XlLength(c, p[0] == 0xc0 ? 1 : 2, c->element_size);
        else
            c->lost = 1;
        return 1;
    case kXlLength: {
        const int index = c->length_bytes - (int)c->remaining;

        if (c->big_endian)
            c->value = c->value << 8 | p[0];
        else
            c->value |= (unsigned long)p[0] << (8 * index);
        if (--c->remaining == 0)
            XlSkip(c, c->element_size > 0 ? c->value * (unsigned long)c->element_size : c->value);
        return 1;
    }
    case kXlEnded:
        return n;
    }
    c->lost = 1;
    return n;
}

/* ---------------- the check ---------------- */

void
CutShortStart(CutShortCheck *check, int pcl_xl, int framed)
{
    memset(check, 0, sizeof(*check));
    check->pcl_xl = pcl_xl;
    check->framed = !pcl_xl && framed;
    check->state = pcl_xl ? kXlHeader : kText;
    check->big_endian = -1;
}

void
CutShortFeed(CutShortCheck *check, const unsigned char *data, size_t length)
{
    while (length > 0 && !check->lost) {
        const size_t used = check->pcl_xl ? FeedXl(check, data, length) : FeedPcl(check, data, length);

        data += used;
        length -= used;
    }
}

const char *
CutShortReason(const CutShortCheck *check)
{
    if (check->lost)
        return NULL;
    if (!check->pcl_xl) {
        if (check->state == kPclEnded)
            return NULL;
        if (check->state == kData)
            return "inside a data transfer";
        if (check->defining_macro)
            return "inside a macro definition";
        if (check->framed)
            return "before its closing UEL";
        if (check->opened_by_reset && !(check->state == kText && check->closed))
            return "before its closing printer reset";
        return NULL;
    }
    switch (check->state) {
    case kXlHeader:
        return check->big_endian < 0 ? NULL : "inside the PCL XL stream header";
    case kXlSkip:
    case kXlArrayLengthType:
    case kXlLength:
        return "inside a PCL XL operator or its data";
    }
    if (check->values_pending && check->state != kXlEnded)
        return "inside a PCL XL operator";
    return check->session_open ? "before its PCL XL session ends" : NULL;
}

unsigned long
CutShortTrailer(const CutShortCheck *check)
{
    if (check->lost || !check->closed)
        return 0;
    if (check->pcl_xl ? check->state != kXlTag || check->values_pending : check->state != kText)
        return 0;
    return check->trailer;
}
