"""Reads xprop's "-len 1000000 -notype 32c _NET_WM_ICON" output on stdin and exits 0 when the
property holds the picture of the PNG file named as the argument: its width and height, and every
pixel's ARGB value (opaque pixels exactly)."""
import subprocess
import sys

values = sys.stdin.read().partition("=")[2].replace(",", " ").split()
if len(values) < 2:
    sys.exit(1)
width, height, *pixels = (int(v) for v in values)
rgba = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
size = subprocess.run(["identify", "-format", "%w %h", sys.argv[1]], capture_output=True, check=True, text=True).stdout.split()
if [width, height] != [int(n) for n in size] or len(pixels) != width * height:
    sys.exit(1)
for i, argb in enumerate(pixels):
    expected = rgba[4 * i + 3], *rgba[4 * i:4 * i + 3]
    shown = [(argb >> shift) & 0xff for shift in (24, 16, 8, 0)]
    # JUCE keeps pixels premultiplied: the colour of a translucent one comes back rounded.
    a = expected[0]
    tolerance = 0 if a == 255 else 1 + 255 // max(a, 1)
    if abs(shown[0] - a) > 1 or (a > 0 and any(abs(s - e) > tolerance for s, e in zip(shown[1:], expected[1:]))):
        sys.exit(1)
sys.exit(0)
