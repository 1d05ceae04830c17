/*
 * Holds the program's usage text and the path of its help page. The text is one raw string literal
 * returned whole. help_page.cpp puts the same text, HTML-escaped, into help.html at its
 * placeholder, so a change here changes both the terminal help and the installed page.
 */
#include "cli/help.h"

#include "platform/appfiles.h"

namespace cli {

// The defaults and ranges this text states must match the CommandLineOptions defaults (tif, -b 24,
// -c JPEG, -q 75, 150 dpi) and kMinDpi, kMaxDpi, kMinQuality and kMaxQuality, because nothing
// checks them against each other.
std::string HelpText() {
    // The literal has no delimiter, so it ends at the first closing parenthesis that is followed
    // by a double quote; no added line may hold that pair. The text starts right after the opening
    // parenthesis, so Usage is its first line with no blank line before it, and it ends with a
    // newline. It is plain text: the help page escapes it, so any markup written here would show
    // as literal characters.
    return R"(Usage: morapixcli -i INPUT... [OPTION]...
Convert PCL 5, PCL XL and PJL-wrapped print files (.pcl, .prn, .pxl, .px3)
into images, one image per page unless a multi-page TIFF is asked for.

Inputs and outputs:
  -i PATH...   print files, or folders whose print files are all converted;
               every word after -i up to the next option is an input, so
               -i *.pcl takes every file the shell finds; repeat -i for more
  -d           also convert the print files in the subfolders of -i folders
  -o FOLDER    write the images into FOLDER, created when missing
               (default: each input's own folder)
  -#           with -d and -o, rebuild the subfolders of each -i folder
               inside FOLDER
  -w           overwrite existing images (default: write a new, numbered name)
  -s           delete each print file after it has been converted
  -v           open the output folder of the last input when done
  -g LOGFILE   append the run log to LOGFILE, or "off" for no run log
               (default: YEAR_MM_DD.log beside the program when its folder is
               writable, else in ~/.local/state/pixmora-converter/)

Image settings (the defaults make 24-bit colour TIFF, JPEG-compressed, 150 dpi):
  -t TYPE      image type: BMP, EMF, WMF, JPG (or JPEG), PNG, GIF, PCX or
               TIF (or TIFF); default TIF
  -m           put all pages of an input into one multi-page TIFF
  -b DEPTH     colour depth, one of these (default 24):
                 1   black and white, 1 bit per pixel
                 3   16 grey levels, 4 bits per pixel
                 4   16 colours, 4 bits per pixel
                 7   256 grey levels, 8 bits per pixel
                 8   256 colours, 8 bits per pixel
                 24  24-bit colour
               JPG images keep 7 or 24 (others become 24); GIF images keep
               up to 8 (24 becomes 8)
  -c NAME      TIFF compression: NONE, LZW, JPG or JPEG, PACKBITS, G4, G3
               or RLE (default JPEG). JPEG keeps only 24-bit colour and 256
               grey levels (-b 1 then gives grey): for a black-and-white
               TIFF give -b 1 -c G4, or another compression but JPEG
  -q NUMBER    quality, 1 to 100 (default 75)
  -x DPI       horizontal resolution, 72 to 600 (default 150)
  -y DPI       vertical resolution, 72 to 600 (default 150)

  -?           show this help (the other options still apply)
  -h           the same as -?, and so is --help

  --           end of the options: every word after it is an input, so
               -i -- -name.pcl converts a file whose name begins with "-"

Option letters are case-sensitive and names are not. Each option is a word of
its own and its value is the next word: glued forms such as -x300 or -sv are
not read. A value may not begin with "-"; numbers outside a range are moved
to its nearer end, and standard error says which value is used. When an
option is given twice the later one counts, except -i, which adds inputs.
A word the program cannot use (an unknown option, a glued form, a missing
value, a word that is neither an option nor after an -i value) and a value an
option cannot take are each named on standard error; then nothing is done
and the exit status is 2. Without any arguments this help is shown.

Each page waits in the temporary folder ($TMPDIR, else /tmp) as an
uncompressed 24-bit image until it is encoded: about 6 MB for a Letter page
at 150 dpi, 25 MB at 300 dpi and 100 MB at 600 dpi. A file stops as failed
rather than fill that file system or the output folder's.

Each file is converted once, however often it is named (by another name, or
as a file and in its folder); standard error says which repeats were left out.
The result of each input is appended to the run log as soon as the input is
done (Status=Succeed, or Status=Failed followed by Reason=). An -i value that
yields no file to convert (a missing or unreadable file, a FIFO or device, a
folder without print files, a file named with another extension) is a failed
input too. On a terminal a line per input shows how far the run is; every
failure is said once on standard error, as "morapixcli: INPUT: REASON".
Exit status: 0 when every input was converted (or only this help was asked
for), 1 when an input failed or yielded no file to convert, or the output
folder could not be made, 2 for a usage error, when no input was named at all
or when librendix.so is missing.
)";
}

// Forwards to the platform layer; the file it names is the help.html that help_page builds from
// HelpText.
std::string HelpFilePath() { return platform::HelpFilePath(); }

}  // namespace cli
