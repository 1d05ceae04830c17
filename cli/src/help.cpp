#include "cli/help.h"

#include "platform/appfiles.h"

namespace cli {

std::string HelpText() {
    return R"(Usage: morapixcli -i INPUT [-i INPUT]... [OPTION]...
Convert PCL 5, PCL XL and PJL-wrapped print files (.pcl, .prn, .pxl, .px3)
into images, one image per page unless a multi-page TIFF is asked for.

Inputs and outputs:
  -i PATH      a print file, or a folder whose print files are all converted;
               repeat -i for more inputs
  -d           also convert the print files in the subfolders of -i folders
  -o FOLDER    write the images into FOLDER, created when missing
               (default: each input's own folder)
  -#           with -d and -o, rebuild the subfolders of each -i folder
               inside FOLDER
  -w           overwrite existing images (default: write a new, numbered name)
  -s           delete each print file after it has been converted
  -v           open the output folder of the last input when done
  -g LOGFILE   append the run log to LOGFILE, or "off" for no run log
               (default: a log named after the date, YEAR_MM_DD.log)

Image settings:
  -t TYPE      image type: BMP, EMF, WMF, JPG, PNG, GIF, PCX or TIF
               (default TIF; any other name, such as TIFF or JPEG, means TIF)
  -m           put all pages of an input into one multi-page TIFF
  -b DEPTH     colour depth (default 24; any other number means 24):
                 1   black and white, 1 bit per pixel
                 3   16 grey levels, 4 bits per pixel
                 4   16 colours, 4 bits per pixel
                 7   256 grey levels, 8 bits per pixel
                 8   256 colours, 8 bits per pixel
                 24  24-bit colour
               JPG images keep 7 or 24 (others become 24); GIF images keep
               up to 8 (24 becomes 8)
  -c NAME      TIFF compression: NONE, LZW, JPG or JPEG, PACKBITS, G4, G3
               or RLE (default JPEG; any other name means JPEG)
  -q NUMBER    quality, 1 to 100 (default 75)
  -x DPI       horizontal resolution, 72 to 600 (default 150)
  -y DPI       vertical resolution, 72 to 600 (default 150)

  -?           show this help (the other options still apply)

Option letters are case-sensitive and names are not. Each option is a word of
its own and its value follows after a blank: glued forms such as -x300 or -sv
are ignored. A value may not begin with "-", nor be longer than 255
characters; numbers outside a range are moved to its nearer end. When an
option is given twice the later one counts, except -i, which adds an input.
Without any arguments this help is shown.

The result of each input is recorded in the run log as Status=Succeed or
Status=Failed. Exit status: 0 when every input was converted (or only this
help was asked for), 1 when an input failed or the -i values named no print
file, 2 when the run could not start (librendix.so missing, invalid -o folder).
)";
}

std::string HelpFilePath() { return platform::HelpFilePath(); }

}  // namespace cli
