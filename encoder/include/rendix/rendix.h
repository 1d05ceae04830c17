/* librendix: writes page images (24-bit BMP files) as BMP, EMF, WMF, JPEG,
 * PNG, GIF, TIFF (one or many pages) or PCX files.
 *
 * One output file is one job: create it, set its output path, add its images,
 * set its options, run it, release it. A multi-page TIFF job may also take
 * its pages one by one as they come (rendixAppendImage). Several jobs may be
 * open at once and may be used from different threads; calls on one job are
 * serialised.
 */
#ifndef RENDIX_H
#define RENDIX_H

#ifdef __cplusplus
extern "C" {
#endif

#define RENDIX_API __attribute__((visibility("default")))

/* The largest width or height, in pixels, of an image a job writes. */
#define RENDIX_MAX_SIDE 30000

/* Option ids of rendixSetOption. Text options take the text and ignore the
 * value; the others take the value and ignore the text. */
enum RendixOption {
    RENDIX_OPTION_OUTPUT_PATH = 1,           /* text: output file */
    RENDIX_OPTION_MULTIPAGE_OUTPUT_PATH = 2, /* text: output file (multi-page TIFF) */
    RENDIX_OPTION_FORMAT = 5,                /* RendixFormat, default TIFF */
    RENDIX_OPTION_BITS_PER_PIXEL = 6,        /* 1, 4, 8 or 24 (default) */
    RENDIX_OPTION_X_DPI = 7,                 /* default: each image's own resolution, else 150 */
    RENDIX_OPTION_Y_DPI = 8,
    RENDIX_OPTION_QUALITY = 9,               /* JPEG quality 1..100 (default 75) */
    RENDIX_OPTION_COMPRESSION = 10,          /* RendixTiffCompression, default PACKBITS */
    RENDIX_OPTION_MULTIPAGE = 11,            /* 1: every added image is a page of one file */
    RENDIX_OPTION_GRAYSCALE = 12,            /* 1: grey levels instead of colours */
    RENDIX_OPTION_WIDTH = 13,                /* > 0: scale to this width in points (1/72 inch) */
    RENDIX_OPTION_HEIGHT = 14                /* > 0: scale to this height in points, at the written resolution */
};

enum RendixFormat {
    RENDIX_FORMAT_BMP = 1,
    RENDIX_FORMAT_EMF = 2,
    RENDIX_FORMAT_WMF = 3,
    RENDIX_FORMAT_JPEG = 4,
    RENDIX_FORMAT_PNG = 5,
    RENDIX_FORMAT_GIF = 6,
    RENDIX_FORMAT_TIFF = 7,
    RENDIX_FORMAT_PCX = 8
};

enum RendixTiffCompression {
    RENDIX_TIFF_NONE = 0,
    RENDIX_TIFF_LZW = 1,
    RENDIX_TIFF_PACKBITS = 2,
    RENDIX_TIFF_CCITT_RLE = 3,
    RENDIX_TIFF_CCITT_G3 = 4,
    RENDIX_TIFF_CCITT_G4 = 5,
    RENDIX_TIFF_JPEG = 6
};

/* Results of rendixRun. */
enum RendixStatus {
    RENDIX_OK = 0,
    RENDIX_ERROR_HANDLE = -1,       /* no open job with this handle */
    RENDIX_ERROR_NO_OUTPUT = -2,    /* no output path set */
    RENDIX_ERROR_NO_IMAGE = -3,     /* no image added */
    RENDIX_ERROR_INPUT = -4,        /* an image is missing, not a 24-bit BMP, malformed or truncated */
    RENDIX_ERROR_OPTIONS = -5,      /* an option value or image size the format cannot take */
    RENDIX_ERROR_WRITE = -6,        /* the output file could not be written */
    RENDIX_ERROR_MEMORY = -7,       /* not enough memory */
    RENDIX_ERROR_INTERNAL = -8
};

/* Opens a job. Returns its handle (> 0), or 0 when none can be opened. */
RENDIX_API int rendixCreate(void);

/* Adds one image (a 24-bit BMP file, bottom-up or top-down) to the job. The
 * file is read when the job runs. */
RENDIX_API void rendixAddImage(int handle, const char* imagePath);

/* For a multi-page TIFF job (output path, multi-page switch and every option
 * already set): writes the image at once as the file's next page, after the
 * pages appended before it, so that the image file may be removed as soon as
 * the call returns. An appended page is always marked as one page of several.
 * Images added with rendixAddImage follow the appended pages when the job
 * runs, and rendixRun then ends the file, writing the page count into every
 * page. Options set after the first appended page are not used. Returns
 * RENDIX_OK, or a negative RendixStatus (RENDIX_ERROR_OPTIONS on a job that
 * is not a multi-page TIFF job); after a failure the job writes nothing more,
 * and rendixRun returns the same status and leaves no output. */
RENDIX_API int rendixAppendImage(int handle, const char* imagePath);

/* Sets one option; unknown ids are ignored. reserved must be 0. */
RENDIX_API void rendixSetOption(int handle, int optionId, const char* text, int value, int reserved);

/* Writes the output file. Returns RENDIX_OK, or a negative RendixStatus; on
 * failure nothing is left at the output path that was not there before. */
RENDIX_API int rendixRun(int handle);

/* Closes the job and frees everything it holds. */
RENDIX_API void rendixRelease(int handle);

#ifdef __cplusplus
}
#endif

#endif /* RENDIX_H */
