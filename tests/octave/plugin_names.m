## The plug-ins' names, as mex/plugins.txt lists them (one a line, # starts
## a comment), from the sources OSC_SOURCE_DIR names: the tests that go
## through every plug-in take them from the one list.
function names = plugin_names ()
  list = fullfile (getenv ("OSC_SOURCE_DIR"), "mex", "plugins.txt");
  text = fileread (list);
  names = regexp (text, '(?<=^|\n)[a-z_0-9]+(?=\r?(\n|$))', "match");
  if (isempty (names))
    error ("plugin_names: no plug-in listed in %s", list);
  endif
endfunction
