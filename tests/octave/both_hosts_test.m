## The .m files meant for both hosts (inst/, examples/) use only forms that
## MATLAB reads as well as Octave (octave_only_forms lists what is checked).

%!test
%! root = getenv ("OSC_SOURCE_DIR");
%! files = [glob(fullfile (root, "inst", "*.m")); glob(fullfile (root, "examples", "*.m"))];
%! assert (numel (files) >= 4);
%! for k = 1:numel (files)
%!   found = octave_only_forms (fileread (files{k}));
%!   if (! isempty (found))
%!     error ("%s:\n  %s", files{k}, strjoin (found, "\n  "));
%!   endif
%! endfor

## What the scan reports, and what it lets through, on small pieces of code.
%!test
%! cases = {
%!   "if (! x)",                          {"line 1: !"}
%!   "y = a != b;",                       {"line 1: !="}
%!   "x = 1; # set x",                    {"line 1: # comment"}
%!   "#{\nblock\n#}",                     {"line 1: # comment", "line 3: # comment"}
%!   "if x\nend\nendif",                  {"line 3: endif"}
%!   "for k = 1:3\nendfor",               {"line 2: endfor"}
%!   "while t\nendwhile",                 {"line 2: endwhile"}
%!   "function f ()\nendfunction",        {"line 2: endfunction"}
%!   "try\ncatch\nend_try_catch",         {"line 3: end_try_catch"}
%!   "unwind_protect\nx\nunwind_protect_cleanup\ny\nend_unwind_protect", ...
%!      {"line 1: unwind_protect", "line 3: unwind_protect_cleanup", "line 5: end_unwind_protect"}
%!   "switch a\nendswitch",               {"line 2: endswitch"}
%!   "k++;",                              {"line 1: ++"}
%!   "k += 2;",                           {"line 1: +="}
%!   "k -= 2; k *= 2; k /= 2;",           {"line 1: -=", "line 1: *=", "line 1: /="}
%!   "y = x ** 2;",                       {"line 1: **"}
%!   "printf ('%d\\n', 3);",              {"line 1: printf"}
%!   "puts ('a'); fputs (1, 'b');",       {"line 1: puts", "line 1: fputs"}
%!   's = "a\\tb";',                      {"line 1: double-quoted string with a backslash"}
%!   "% ! # endif printf in a comment",   {}
%!   "x = 'not ! != # endif';",           {}
%!   "x = 'it''s ! here';",               {}
%!   's = "plain # text ! ";',            {}
%!   's = "say ""hi"" !";',               {}
%!   "y = x'; z = x.' + a(1)' * b{2}';", {}
%!   "y = [x' 'a!'];",                    {}
%!   "if (~x && a ~= b), end",            {}
%!   "fprintf ('%d\\n', 3); sprintf ('x')", {}
%!   "myprintf (3); printf_like = 1;",    {}
%!   "x = 1 + ... ! a continued line's comment\n  2;", {}
%!   "%{\n! # endif\n%}\ny = 1;",         {}
%!   "%!test\n%! assert (! false);\n%!endfunction", {}
%!   "end",                               {}
%! };
%! for k = 1:rows (cases)
%!   got = octave_only_forms (cases{k, 1});
%!   assert (got, cases{k, 2}, sprintf ("case %d: %s", k, cases{k, 1}));
%! endfor
