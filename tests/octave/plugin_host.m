## Where the plug-ins under test run: "octave" (built for this Octave),
## "standin" (built natively over the stand-in host, through its harness)
## or "windows" (the 32-bit Windows plug-ins under Wine, which compute a
## record set on one thread). The stand-in host has no warning states and
## no command-line program beside it.
function host = plugin_host ()
  if (isempty (getenv ("OSC_STANDIN_PLUGINS")))
    host = "octave";
  elseif (isempty (getenv ("OSC_STANDIN_WINE")))
    host = "standin";
  else
    host = "windows";
  endif
endfunction
