#include "non_print_formats.h"

#include <string.h>
#include <strings.h>

/* Signatures that no PCL job starts with. Each is long enough, or checked
 * far enough, that a text file cannot begin with it by chance. */
static const struct {
    const char *signature;
    size_t length;
    const char *format;
} kSignatures[] = {
    {"%PDF-", 5, "a PDF document"},
    {"%!", 2, "a PostScript document"},
    {"\x89PNG\r\n\x1a\n", 8, "a PNG image"},
    {"\xff\xd8\xff", 3, "a JPEG image"},
    {"GIF87a", 6, "a GIF image"},
    {"GIF89a", 6, "a GIF image"},
    {"II*\0", 4, "a TIFF image"},
    {"MM\0*", 4, "a TIFF image"},
    {"PK\x03\x04", 4, "a ZIP archive"},
    {"\x1f\x8b\x08", 3, "a gzip archive"},
};

static unsigned long
LittleEndian32(const unsigned char *p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
}

/* "BM" alone starts words; a BMP file also has its reserved bytes zero and
 * one of the known header sizes. */
static int
IsBmp(const unsigned char *data, size_t length)
{
    static const unsigned long kHeaderSizes[] = {12, 40, 52, 56, 64, 108, 124};
    size_t i;

    if (length < 18 || data[0] != 'B' || data[1] != 'M' || LittleEndian32(data + 6) != 0)
        return 0;
    for (i = 0; i < sizeof(kHeaderSizes) / sizeof(kHeaderSizes[0]); i++)
        if (LittleEndian32(data + 14) == kHeaderSizes[i])
            return 1;
    return 0;
}

const char *
NonPrintFormat(const unsigned char *data, size_t length)
{
    size_t i;

    for (i = 0; i < sizeof(kSignatures) / sizeof(kSignatures[0]); i++)
        if (length >= kSignatures[i].length && memcmp(data, kSignatures[i].signature, kSignatures[i].length) == 0)
            return kSignatures[i].format;
    return IsBmp(data, length) ? "a BMP image" : NULL;
}

/* Whether text holds word, in any case. */
static int
HoldsWord(const char *text, const char *word)
{
    const size_t length = strlen(word);

    for (; *text != '\0'; text++)
        if (strncasecmp(text, word, length) == 0)
            return 1;
    return 0;
}

int
IsNonPrintLanguage(const char *language)
{
    /* As the interpreter reads a PJL language: PCL, PCLXL and the printers'
     * own PCL dialects (PCL3GUI and the like) as PCL or PCL XL, HPGL2 (or
     * HP-GL/2, HPGL/2) as HP-GL/2 within PCL. */
    return language != NULL && language[0] != '\0' && strcasecmp(language, "auto") != 0 &&
           strncasecmp(language, "PCL", 3) != 0 &&
           !HoldsWord(language, "GL");
}
