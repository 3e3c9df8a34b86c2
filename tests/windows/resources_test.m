## The string table of each Windows plug-in as Windows itself reads it
## (LoadString on the file loaded as data), through the stand-in host's harness.

%!test
%! for name = plugin_names ()
%!   file = standin_harness ("path", strrep (getenv ("OSC_STANDIN_PLUGINS"), "*", name{1}));
%!   reply = standin_harness ({["strings 99 102 " file]});
%!   assert (reply, {"string 99 (none)", "string 100 MATLAB R11 native", ...
%!                   "string 101 not inlined", "string 102 (none)"});
%! endfor
