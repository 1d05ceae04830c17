/* Our top level over GhostPCL: one complete interpreter (PJL, PCL 5, PCL XL)
 * per call, the input files walked job by job, with the file number and the
 * pages of the current file reported through the caller's counters.
 *
 * The library's command-line layer (pl_main_*) provides the memory manager,
 * its own initialisation, the argument walker with switch processing, the
 * output device and the set of language interpreters. Each input-file name
 * the walker reaches comes back to RunFile() below, which reads the file and
 * drives the interpreters through their operations (pltop.h) itself.
 *
 * "-dDisableFAPI" is accepted and leaves the font API running: GhostPCL's
 * PCL and PCL XL fonts render only through it, and text without it crashes.
 * Each call starts from a fresh instance, so no document value (title,
 * author, page rotation) carries over from one call to the next. */
#include "gpcl_top.h"
#include "cut_short.h"
#include "input_reader.h"
#include "non_print_formats.h"
#include "rendix/rendix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "std.h"
#include "gp.h"
#include "gserrors.h"
#include "gsmalloc.h"
#include "gsmchunk.h"
#include "gsutil.h"
#include "gsdevice.h"
#include "gslibctx.h"
#include "gdevprn.h"
#include "pjparse.h"
#include "pjtop.h"
#include "plmain.h"
#include "plparse.h"
#include "pltop.h"

enum { kReadBlock = 8192 };

/* The stream buffer of page files (see OpenPageFile). */
enum { kPageWriteBuffer = 256 * 1024 };

/* A page whose raster fits in this many bytes is rendered whole in memory:
 * the bottom-up BMP writer then copies finished rows instead of replaying the
 * page's display list band by band. 256 MiB holds a 24-bit Letter or A4 page
 * up to 900 dpi; larger pages still go through bands, so memory stays bounded. */
#define PAGE_BITMAP_BYTES 268435456
#define TEXT_OF(x) #x
#define NUMBER_TEXT(x) TEXT_OF(x)

/* Device settings of our own, placed ahead of the caller's switches (so a
 * caller's switch of the same name still wins). */
static const char *const kDeviceDefaults[] = {
    "-dMaxBitmap=" NUMBER_TEXT(PAGE_BITMAP_BYTES),
};
enum { kDeviceDefaultCount = sizeof(kDeviceDefaults) / sizeof(kDeviceDefaults[0]) };

/* The interpreter's allocator stops at this many bytes: about 1 GB for the
 * print data's own needs beyond the whole-page buffer (larger pages are
 * banded). An allocation past it fails, and so does the job. */
static const size_t kMemoryLimit = ((size_t)1 << 30) + (size_t)PAGE_BITMAP_BYTES;

/* The check an embedding program runs before every page is written. */
static GpclPageCheck *page_check = NULL;
static void *page_check_data = NULL;

/* Who hears of the pages written. */
static GpclPagesWritten *pages_written = NULL;
static void *pages_written_data = NULL;

/* Recognition texts at the start of a job's data, by language name. */
static const struct {
    const char *language;
    const char *text;
    size_t length;
} kSignatures[] = {
    {"PCL", "\033E", 2},
    {"PCLXL", ") HP-PCL XL", 11},
};

typedef struct {
    pl_main_instance_t *minst;
    gs_memory_t *mem;
    int *page_count;
    int *file_number;
    const char *file_name; /* the input file being read */
    long file_start_pages; /* the instance's page count when the file started */
    int failed;            /* a step failed: the call returns -1 */
    GpclMessages messages;
    int data_errors;       /* a job ended with an error in its print data */
    int page_refused;      /* the page check refused a page: stop at once */
    int dropping;          /* pages are dropped, not written: the job failed */
    long pages_told;       /* the pages written that pages_written has heard of */
    int copy_width, copy_height; /* the page last checked: its size, */
    int copies, copies_opened;   /* its copies, and the files opened for them */
    long pages_before_copies;    /* the pages written before its first copy */
    int hush_line;         /* drop the library's next message line */
} TopLevel;

/* ---------------- input reader ---------------- */

/* The interpreters read through a cursor whose ptr points one byte before
 * the next unread byte. */
static void
ReaderCursor(const InputReader *r, stream_cursor_read *cursor)
{
    cursor->ptr = r->buf + r->pos - 1;
    cursor->limit = r->buf + r->end - 1;
}

static void
ReaderAdvance(InputReader *r, const stream_cursor_read *cursor)
{
    r->pos = (size_t)(cursor->ptr + 1 - r->buf);
}

/* ---------------- helpers ---------------- */

static int
Fail(TopLevel *top, const char *message)
{
    if (message != NULL)
        errprintf(top->mem, "%s", message);
    top->failed = 1;
    return gs_error_Fatal;
}

/* A refused page (too large, or no room for it) ends the call: the
 * interpreter would go on at the old page size. */
static int
PageRefused(const TopLevel *top)
{
    return top->page_refused || gdev_prn_pages_refused() > 0;
}

/* Reports a fault of the input file's data, the file's name first. */
static void
ReportFileFault(const TopLevel *top, const char *what, const char *detail)
{
    errwrite(top->mem, top->file_name, (int)strlen(top->file_name));
    errprintf(top->mem, ": %s (%s)\n", what, detail);
}

/* Brings the caller's counter up to date, and tells the embedding program of
 * pages written since it was last told: the device closes each page file
 * before it counts the page. */
static void
TellPagesWritten(TopLevel *top, long written)
{
    *top->page_count = (int)(written - top->file_start_pages);
    if (written > top->pages_told) {
        top->pages_told = written;
        if (pages_written != NULL)
            pages_written(pages_written_data, written);
    }
}

static void
UpdatePageCount(TopLevel *top)
{
    TellPagesWritten(top, pl_main_get_page_count(top->minst));
}

static pl_interp_implementation_t *
FindLanguage(pl_interp_implementation_t **impls, const char *language)
{
    int i;

    for (i = 1; impls[i] != NULL; i++)
        if (strcmp(pl_characteristics(impls[i])->language, language) == 0)
            return impls[i];
    return NULL;
}

/* The language of a new job: the one named by -L, else the one the PJL
 * variable LANGUAGE names, else the one whose recognition text starts the
 * data, else PCL. */
static pl_interp_implementation_t *
ChooseLanguage(TopLevel *top, const InputReader *r)
{
    pl_interp_implementation_t **impls = pl_main_get_implementations(top->minst);
    pl_interp_implementation_t *chosen = pl_main_get_chosen_implementation(top->minst);
    const char *pjl_language = pjl_proc_get_envvar(impls[0], "language");
    size_t avail = r->end - r->pos;
    size_t i;

    if (chosen != NULL)
        return chosen;
    if (pjl_language != NULL && (chosen = FindLanguage(impls, pjl_language)) != NULL)
        return chosen;
    for (i = 0; i < sizeof(kSignatures) / sizeof(kSignatures[0]); i++) {
        if (avail >= kSignatures[i].length &&
            memcmp(r->buf + r->pos, kSignatures[i].text, kSignatures[i].length) == 0 &&
            (chosen = FindLanguage(impls, kSignatures[i].language)) != NULL)
            return chosen;
    }
    chosen = FindLanguage(impls, "PCL");
    return chosen != NULL ? chosen : impls[1];
}

/* Reads on until at least n bytes are unread or the data has ended; returns
 * the unread bytes. */
static size_t
ReaderAhead(InputReader *r, size_t n)
{
    while (r->end - r->pos < n && InputReaderFill(r) > 0)
        ;
    return r->end - r->pos;
}

static const char kUel[] = "\033%-12345X";
enum { kUelLength = sizeof(kUel) - 1 };

static int
HoldsUel(const unsigned char *data, size_t length)
{
    size_t i;

    for (i = 0; i + kUelLength <= length; i++)
        if (data[i] == '\033' && memcmp(data + i, kUel, kUelLength) == 0)
            return 1;
    return 0;
}

/* Whether PJL read a command in data (any spelling of "@PJL"). */
static int
HoldsPjlCommand(const unsigned char *data, size_t length)
{
    size_t i;

    for (i = 0; i + 4 <= length; i++)
        if (data[i] == '@' && strncasecmp((const char *)data + i, "@PJL", 4) == 0)
            return 1;
    return 0;
}


/* PJL has stopped at data it does not take for a command. After a job-start
 * escape, line ends and blanks between PJL commands are no page content, nor
 * is a print-to-file trailer (^D, ^Z, NULs), and neither is a command
 * written "@pjl": those bytes are passed over and the command prefix spelt
 * as the PJL parser knows it. Returns 1 when PJL goes on (with a command or
 * a job-start escape next, or nothing more), 0 when a job starts here. */
static int
StaysWithPjl(InputReader *r)
{
    size_t avail;

    for (;;) {
        while (r->pos < r->end && IsTrailerByte(r->buf[r->pos]))
            r->pos++;
        if (r->pos < r->end || InputReaderFill(r) == 0)
            break;
    }
    avail = ReaderAhead(r, kUelLength);
    if (avail == 0)
        return 1; /* the data has ended: no job */
    if (avail >= 4 && strncasecmp((const char *)r->buf + r->pos, "@PJL", 4) == 0) {
        memcpy(r->buf + r->pos, "@PJL", 4);
        return 1;
    }
    return avail >= kUelLength && memcmp(r->buf + r->pos, kUel, kUelLength) == 0;
}

/* A job whose data is some other file format, or that PJL hands to a
 * language other than PCL, is no print data: reported, and 1 returned. */
static int
RefusesJob(const TopLevel *top, InputReader *r)
{
    pl_interp_implementation_t *pjl = pl_main_get_implementations(top->minst)[0];
    const char *language = pjl_proc_get_envvar(pjl, "language");
    const char *format;
    size_t avail = ReaderAhead(r, 18);
    char detail[64];

    if (IsNonPrintLanguage(language)) {
        snprintf(detail, sizeof(detail), "PJL language %.40s", language);
        ReportFileFault(top, "not a PCL or PCL XL print file", detail);
        return 1;
    }
    format = NonPrintFormat(r->buf + r->pos, avail);
    if (format != NULL) {
        ReportFileFault(top, "not a PCL or PCL XL print file", format);
        return 1;
    }
    return 0;
}

/* The job's data has ended (at the end of the file, or at a job-start escape
 * for PCL XL, whose stream has its own end): a job cut short is an error in
 * the print data, and the page it was drawing when its data ended is not
 * written. */
static void
CheckJobEnd(TopLevel *top, const CutShortCheck *cut)
{
    const char *reason = CutShortReason(cut);

    if (reason == NULL)
        return;
    ReportFileFault(top, "the print data is cut short", reason);
    top->data_errors = 1;
    top->dropping = 1;
}

/* The cut-short check sees every byte of the job once, as soon as it is read
 * (the interpreter may leave bytes unread until more come); checked is the
 * file offset up to which it has seen them. */
static void
CheckAhead(CutShortCheck *cut, const InputReader *r, long *checked)
{
    const long end = r->consumed_before + (long)r->end;

    if (*checked < end) {
        CutShortFeed(cut, r->buf + (*checked - r->consumed_before), (size_t)(end - *checked));
        *checked = end;
    }
}

/* A longer run of trailer bytes is no trailer: it goes to the interpreter
 * rather than be held in memory. */
enum { kLongestTrailer = 65536 };

/* A print-to-file trailer after the job's closing mark is no part of the
 * job, though the interpreter would draw a page for it. Trailer bytes at the
 * end of what has been read are held back until more data shows they are
 * not the end; once the data has ended they are passed over. Returns the
 * bytes to hold back from the interpreter. */
static size_t
HoldTrailer(CutShortCheck *cut, InputReader *r, long *checked)
{
    for (;;) {
        unsigned long trailer = CutShortTrailer(cut);
        const size_t unread = r->end - r->pos;

        if (trailer == 0 || trailer > kLongestTrailer)
            return 0;
        if (trailer < unread)
            return (size_t)trailer;
        /* Nothing else is unread: does the data go on? */
        if (InputReaderFill(r) > 0) {
            CheckAhead(cut, r, checked);
            continue;
        }
        r->pos = r->end;
        return 0;
    }
}

static int
StartPjlJob(TopLevel *top)
{
    pl_interp_implementation_t *pjl = pl_main_get_implementations(top->minst)[0];

    pl_main_set_current_implementation(top->minst, pjl);
    return pl_init_job(pjl, pl_main_get_device(top->minst));
}

static int
EndJob(pl_interp_implementation_t *impl)
{
    int code = pl_process_end(impl);
    int code2 = pl_dnit_job(impl);

    return code < 0 ? code : code2;
}

/* ---------------- one input file ---------------- */

static int
RunJobs(TopLevel *top, InputReader *r)
{
    pl_interp_implementation_t *pjl = pl_main_get_implementations(top->minst)[0];
    pl_interp_implementation_t *impl = NULL; /* current language instance */
    int in_pjl = 1, new_job = 0, first = 1, progress = 1;
    int after_uel = 0;   /* PJL took over at a job-start escape */
    int pjl_command = 0; /* and has read a command since */
    long checked = 0;    /* the file offset up to which the cut check has seen the job */
    CutShortCheck cut;
    stream_cursor_read cursor;
    int code;

    for (;;) {
        long offset_before;
        int was_in_pjl = in_pjl, stayed = 0;

        if (PageRefused(top))
            return Fail(top, NULL);
        if (!first && InputReaderFill(r) == 0 && (r->pos == r->end || !progress))
            break;
        first = 0;
        offset_before = InputReaderOffset(r);

        if (in_pjl) {
            size_t pos_before = r->pos;

            ReaderCursor(r, &cursor);
            code = pl_process(pjl, &cursor);
            ReaderAdvance(r, &cursor);
            if (!after_uel)
                after_uel = HoldsUel(r->buf + pos_before, r->pos - pos_before);
            if (after_uel && !pjl_command)
                pjl_command = HoldsPjlCommand(r->buf + pos_before, r->pos - pos_before);
            if (code == e_ExitLanguage) {
                if (after_uel && StaysWithPjl(r)) {
                    stayed = 1;
                } else {
                    in_pjl = 0;
                    new_job = 1;
                }
            }
        }
        if (new_job) {
            if (gs_next_ids(top->mem, 0) > 0xFF000000UL)
                return Fail(top, "Once a year reset the gs_next_id.\n");
            if (RefusesJob(top, r))
                return Fail(top, NULL);
            impl = ChooseLanguage(top, r);
            /* A PCL 5 job begun by a job-start escape and PJL commands must
             * end in a job-start escape. */
            CutShortStart(&cut, strcmp(pl_characteristics(impl)->language, "PCLXL") == 0,
                          after_uel && pjl_command);
            checked = InputReaderOffset(r);
            after_uel = pjl_command = 0;
            top->dropping = 0;
            pl_dnit_job(pjl);
            /* No job is open while the new one starts: a job that fails to
             * start must not be ended at tear-down. */
            pl_main_set_current_implementation(top->minst, NULL);
            if (pl_init_job(impl, pl_main_get_device(top->minst)) < 0)
                return Fail(top, "Unable to init PDL job.\n");
            pl_main_set_current_implementation(top->minst, impl);
            if (pl_process_begin(impl) < 0)
                return Fail(top, "Unable to init PDL job.\n");
            new_job = 0;
        }
        if (!in_pjl) {
            size_t held;

            CheckAhead(&cut, r, &checked);
            held = HoldTrailer(&cut, r, &checked);
            ReaderCursor(r, &cursor);
            cursor.limit -= held;
            code = pl_process(impl, &cursor);
            ReaderAdvance(r, &cursor);
            if (code == e_ExitLanguage) {
                if (cut.pcl_xl)
                    CheckJobEnd(top, &cut);
                in_pjl = 1;
                after_uel = 1;
                if (EndJob(impl) < 0)
                    return Fail(top, "Unable to deinit PDL job.\n");
                if (StartPjlJob(top) < 0)
                    return Fail(top, "Unable to init PJL job.\n");
            } else if (code < 0 && code != gs_error_NeedInput) {
                top->data_errors = 1;
                if (PageRefused(top))
                    return Fail(top, NULL);
                /* Neither the page the error broke off nor a page the
                 * interpreter draws to report it is a page of the document. */
                top->dropping = 1;
                /* Named after its file, like every other message of ours. */
                errwrite(top->mem, top->file_name, (int)strlen(top->file_name));
                errprintf(top->mem, ": Warning interpreter exited with error code %d\n", code);
                errprintf(top->mem, "Flushing to end of job\n");
                for (;;) {
                    int found;

                    ReaderCursor(r, &cursor);
                    found = pl_flush_to_eoj(impl, &cursor);
                    ReaderAdvance(r, &cursor);
                    if (found != 0 || InputReaderFill(r) == 0)
                        break;
                }
                /* The error's own words go to the messages whatever the
                 * job asked for: they are the file's reason. */
                pl_report_errors(impl, code, InputReaderOffset(r), 1);
                if (EndJob(impl) < 0)
                    return Fail(top, "Unable to deinit PJL.\n");
                in_pjl = 1;
                after_uel = 1;
                if (StartPjlJob(top) < 0)
                    return Fail(top, "Unable to init PJL job.\n");
            }
        }
        UpdatePageCount(top);
        progress = InputReaderOffset(r) != offset_before || in_pjl != was_in_pjl || stayed;
    }

    if (!in_pjl) {
        /* Bytes the interpreter left unread belong to the job too. */
        CheckAhead(&cut, r, &checked);
        CheckJobEnd(top, &cut);
        pl_process_eof(impl);
        if (EndJob(impl) < 0)
            return Fail(top, "Unable to deinit PDL job.\n");
    }
    return PageRefused(top) ? Fail(top, NULL) : 0;
}

/* Called by the library's argument walker for every input-file name. */
static int
RunFile(void *data, pl_main_instance_t *minst, const char *name)
{
    TopLevel *top = data;
    gx_device *device = pl_main_get_device(minst);
    InputReader r;
    int code;

    if (device != NULL && strcmp(gs_devicename(device), "display") == 0)
        return Fail(top, "Display device selected, but no display device configured.\n");

    if (InputReaderOpen(&r, name, kReadBlock) < 0) {
        errprintf(top->mem, "Unable to open %s for reading.\n", name);
        return Fail(top, NULL);
    }

    top->file_name = name;
    top->dropping = 0;
    UpdatePageCount(top);
    code = RunJobs(top, &r);
    if (code >= 0 && r.read_error) {
        /* Pages made from part of the data must not pass for the document. */
        errprintf(top->mem, "Unable to read %s.\n", name);
        code = Fail(top, NULL);
    }
    InputReaderClose(&r);
    if (code < 0)
        return code;

    UpdatePageCount(top);
    top->file_start_pages = pl_main_get_page_count(minst);
    ++*top->file_number;
    *top->page_count = 0;
    /* A fresh PJL job for the next file, also after a file that ended in PJL,
     * so that no PJL setting of one file reaches the next. */
    if (StartPjlJob(top) < 0)
        return Fail(top, "Unable to init PJL job.\n");
    return 0;
}

/* ---------------- the call ---------------- */

size_t
GpclMemoryLimit(void)
{
    return kMemoryLimit;
}

void
GpclSetPageCheck(GpclPageCheck *check, void *data)
{
    page_check = check;
    page_check_data = data;
}

void
GpclSetPagesWritten(GpclPagesWritten *sink, void *data)
{
    pages_written = sink;
    pages_written_data = data;
}

/* Runs the embedding program's check before a page is written; a refusal
 * stops the whole call. The pages written before it are told first: one
 * buffer of input may hold many pages, and the check may wait for the
 * program to take them. A page of a job that failed is dropped. */
static int
CheckPage(void *data, gx_device *dev, int copies)
{
    TopLevel *top = data;

    UpdatePageCount(top);
    top->copies = 0;
    if (top->dropping)
        return 1; /* the page is dropped */
    if (page_check == NULL || page_check(page_check_data, dev->width, dev->height, copies) >= 0) {
        top->copy_width = dev->width;
        top->copy_height = dev->height;
        top->copies = copies;
        top->copies_opened = 0;
        top->pages_before_copies = pl_main_get_page_count(top->minst);
        return 0;
    }
    top->page_refused = 1;
    return gs_note_error(gs_error_ioerror);
}

/* The device writes every copy of a page in one go, each a page file of its
 * own: before each further copy's file is opened, the program hears of the
 * copies written so far, and the check runs again as for a page of one copy,
 * so that copies wait for the program as pages do. */
static int
CheckFurtherCopy(TopLevel *top)
{
    if (top == NULL || top->copies_opened >= top->copies || top->copies_opened++ == 0)
        return 0;
    /* The device counts the copies in a page count of its own until the
     * page is done: the copies before this one are complete. */
    TellPagesWritten(top, top->pages_before_copies + top->copies_opened - 1);
    if (page_check == NULL || page_check(page_check_data, top->copy_width, top->copy_height, 1) >= 0)
        return 0;
    top->page_refused = 1;
    top->copies = 0;
    /* The library names the file it could not open: the private page
     * folder, while the check has said why already. */
    top->hush_line = 1;
    return gs_note_error(gs_error_ioerror);
}

/* Page files go through one stream buffer per call, larger than the C
 * library's own: the device hands over one row at a time, and small writes
 * would cost a system call every few kilobytes. The device has one page
 * file open at a time; a second file at once keeps the library's buffer. */
static char *page_write_buffer = NULL;
static FILE *page_file_buffered = NULL;

static int
ClosePageFile(FILE *f)
{
    int code = fclose(f);

    if (f == page_file_buffered)
        page_file_buffered = NULL;
    return code;
}

/* Opens a device's output file (a page file). Pipes are left to the
 * library's own opener. */
static int
OpenPageFile(const gs_memory_t *mem, void *secret, const char *fname, int binary_mode, gp_file **file)
{
    FILE *f;
    int code;

    *file = NULL;
    if (fname[0] == '|')
        return 0;
    code = CheckFurtherCopy(secret);
    if (code < 0)
        return code;
    *file = gp_file_FILE_alloc(mem);
    if (*file == NULL)
        return gs_error_VMerror;
    f = gp_fopen_impl(mem->non_gc_memory, fname, binary_mode ? "wb" : "w");
    if (f != NULL && page_write_buffer != NULL && page_file_buffered == NULL &&
        setvbuf(f, page_write_buffer, _IOFBF, kPageWriteBuffer) == 0)
        page_file_buffered = f;
    if (gp_file_FILE_set(*file, f, ClosePageFile)) {
        *file = NULL; /* freed by gp_file_FILE_set */
        return gs_error_invalidfileaccess;
    }
    return 0;
}

static gs_fs_t kPageFiles = {NULL, NULL, NULL, OpenPageFile, NULL};

/* The library's error stream, handed to the caller's message sink. */
static int GSDLLCALL
WriteMessage(void *handle, const char *text, int length)
{
    TopLevel *top = handle;

    if (top->hush_line) {
        top->hush_line = memchr(text, '\n', (size_t)length) == NULL;
        return length;
    }
    top->messages.write(top->messages.context, text, length);
    return length;
}

int
GpclRun(int argc, char **argv, int *page_count, int *file_number, const char *font_folder,
        GpclMessages messages)
{
    TopLevel top;
    int own_page_count, own_file_number;
    gs_memory_t *heap;
    char **args;
    int code, result, i;

    memset(&top, 0, sizeof(top));
    top.messages = messages;
    top.page_count = page_count != NULL ? page_count : &own_page_count;
    top.file_number = file_number != NULL ? file_number : &own_file_number;
    *top.file_number = 1;
    *top.page_count = 0;
    if (argc <= 1)
        return -1; /* nothing to process; no message */
    if (pjl_set_resident_font_folder(font_folder) < 0)
        return -1;

    /* Interpreter memory: a chunk allocator over the C heap, so that
     * everything the call allocates is released with it. */
    heap = gs_malloc_init();
    if (heap != NULL)
        ((gs_malloc_memory_t *)heap)->limit = kMemoryLimit;
    if (heap == NULL || gs_memory_chunk_wrap(&top.mem, heap) < 0) {
        if (heap != NULL)
            gs_malloc_release(heap);
        pjl_set_resident_font_folder(NULL);
        return -1;
    }
    if (top.messages.write != NULL) {
        heap->gs_lib_ctx->core->stderr_fn = WriteMessage;
        heap->gs_lib_ctx->core->std_caller_handle = &top;
    }
    top.minst = gs_add_fs(heap, &kPageFiles, &top) < 0 ? NULL : pl_main_alloc_instance(top.mem);
    if (top.minst == NULL) {
        gs_malloc_release(gs_memory_chunk_unwrap(top.mem));
        pjl_set_resident_font_folder(NULL);
        return -1;
    }
    /* Library start-up, the interpreters, the PJL job, then the argument
     * walk, which hands each input file to RunFile(). The walk sees our
     * device settings right after the program name. */
    page_write_buffer = malloc(kPageWriteBuffer);
    args = malloc((size_t)(argc + kDeviceDefaultCount + 1) * sizeof(*args));
    if (args == NULL) {
        code = gs_error_VMerror;
    } else {
        args[0] = argv[0];
        for (i = 0; i < kDeviceDefaultCount; i++)
            args[1 + i] = (char *)kDeviceDefaults[i];
        for (i = 1; i < argc; i++)
            args[kDeviceDefaultCount + i] = argv[i];
        args[kDeviceDefaultCount + argc] = NULL;
        pl_main_set_file_runner(top.minst, RunFile, &top);
        gdev_prn_set_page_limits(RENDIX_MAX_SIDE, CheckPage, &top);
        code = pl_main_init_with_args(top.minst, argc + kDeviceDefaultCount, args);
    }
    result = (code < 0 || top.failed) ? -1 : top.data_errors ? 1 : 0;

    /* Tear-down: end the open job, release the parameter list and the
     * argument walker, then the interpreters, the device and the memory. */
    if (pl_to_exit(top.mem) < 0 && result == 0) {
        errprintf(top.mem, "%s", "Unable to close out PJL instance.\n");
        result = -1;
    }
    if (pl_main_delete_instance(top.minst) < 0) {
        errprintf(top.mem, "%s", "Unable to close out PDL instance.\n");
        result = -1;
    }
    gdev_prn_set_page_limits(0, NULL, NULL);
    pjl_set_resident_font_folder(NULL);
    if (page_file_buffered == NULL) /* the device has closed its file */
        free(page_write_buffer);
    page_write_buffer = NULL;
    free(args);
    return result;
}
