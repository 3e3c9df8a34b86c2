#!/bin/sh
# Runs the Windows build of the host-free core tool (OSC_WINDOWS_OSCREF) under
# Wine, with the arguments of the native one: ROUTINE IN OUT, files by their
# Linux paths.
exec "$OSC_STANDIN_WINE" "$OSC_WINDOWS_OSCREF" "$1" "Z:$2" "Z:$3"
