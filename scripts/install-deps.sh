#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz targets and the
# viewer use. Idempotent: only missing packages are installed, and the package lists are
# refreshed only when something is missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
    # toolchain (clang with its sanitizer and libFuzzer runtimes builds the
    # tests, scripts/test.sh; g++ the product)
    build-essential cmake ninja-build pkg-config python3 clang-format git clang libclang-rt-dev
    # a fast linker for the many test programs and tools (CMakeLists.txt)
    mold
    # drawing layer: cairo and the picture decoders
    libcairo2-dev libpixman-1-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev librsvg2-dev
    # the digests that name pictures in a PDF (XXH3)
    libxxhash-dev
    libfontconfig-dev fonts-dejavu-core zlib1g-dev
    # text: faces opened with FreeType, shaped with HarfBuzz
    libfreetype-dev libharfbuzz-dev
    # faces the font rules put in the place of the faces documents name
    # (data/fonts/fonts.conf): the built-in theme's typeface and Korean faces,
    # faces metric-compatible with the common Windows faces, East Asian faces,
    # symbols (Symbola: the pictographs of the Wingdings 2 and 3 and Webdings codes)
    fonts-nanum fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea fonts-noto-cjk
    fonts-opensymbol fonts-symbola
    # the month and day names of date fields in every language
    locales-all
    # tests and benchmarks (the printing tests read PDFs with poppler's tools;
    # the window test runs the viewer on a virtual X display, presses keys
    # with xdotool, reads window properties with xprop and xwininfo and takes
    # screenshots with ImageMagick's import; some run under a window manager)
    libgtest-dev libgmock-dev libbenchmark-dev poppler-utils xvfb xauth xdotool x11-utils imagemagick
    openbox
    # reading what copying put on the clipboard, by target
    xclip
    # OOXML packages: zip (its parts inflated by libdeflate), XML, compound
    # files (encrypted packages)
    libzip-dev libdeflate-dev libpugixml-dev libgsf-1-dev
    # pictures of pasted web pages, fetched only when the user allows it
    libcurl4-openssl-dev
    # the XML letter classes of whole-word search
    libxml2-dev libssl-dev
    # message boxes, monitors and dialogs; printers
    libgtk-3-dev libcups2-dev
    # the keyboard's repeat on the X display; the picture of the window kept
    # beside a crash record
    libx11-dev
    # window timers on the GLib main loop
    libglib2.0-dev
    # reading the export table of add-in libraries without loading them
    libelf-dev
    # sounds and movies of the show (playbin, the frame sink and the decoders
    # and encoders of the base and good plug-ins; the tests make their media)
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    # the accessibility window test: a session bus, the desktop's
    # accessibility bus, and GDBus from Python to read the tree there
    dbus-daemon at-spi2-core python3-gi
)

missing=()
for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
