## Tests of the help that users get for the plug-ins, in a real Octave: the
## help files beside the built plug-ins, and what the host shows of them.

%!shared plugins
%! plugins = getenv ("OSC_PLUGIN_DIR");

## What help prints for a name.
%!function text = helpOf (name)
%!  text = evalc (["help " name]);
%!endfunction

## The help block of a help file: its leading comment lines, without the
## comment character, as the host prints them.
%!function text = leadingComment (file)
%!  text = regexp (fileread (file), '^(%[^\n]*\n)+', "match", "once");
%!  text = regexprep (text, '(^|\n)%', "$1");
%!endfunction

## The message a call raises with nout outputs, without the function's name
## in front; empty if it raises none.
%!function msg = raisedBy (name, f, nout)
%!  msg = "";
%!  try
%!    if (nout == 0)
%!      f ();
%!    else
%!      out = cell (1, nout);
%!      [out{:}] = f ();
%!    endif
%!  catch err
%!    msg = regexprep (err.message, ['^' name ': '], "");
%!  end_try_catch
%!endfunction

%!test
%! ## The host shows the help file's leading comment for the plug-in it calls.
%! for name = unique ([plugin_names(), {"readrecord"}])
%!   text = helpOf (name{1});
%!   want = leadingComment (fullfile (plugins, [name{1} ".m"]));
%!   assert (! isempty (strfind (text, want)), "help %s does not print its help file", name{1});
%! endfor
%! for name = plugin_names ()
%!   text = helpOf (name{1});
%!   assert (! isempty (strfind (text, fullfile (plugins, [name{1} ".mex"]))));
%!   assert (exist (name{1}), 3);
%! endfor

%!test
%! ## Each call form is the first thing under the title.
%! assert (! isempty (strfind (helpOf ("oscstep"), "[u, v, a] = oscstep (dt, zeta, T, p)")));
%! assert (! isempty (strfind (helpOf ("oscpeaks"), "S = oscpeaks (dt, zetas, periods, p)")));
%! assert (! isempty (strfind (helpOf ("responsepeaks"), "S = responsepeaks (dt, zetas, periods, p)")));
%! assert (! isempty (strfind (helpOf ("rotdpeaks"), "S = rotdpeaks (dt, zetas, periods, p1, p2, percentiles)")));
%! assert (! isempty (strfind (helpOf ("readrecord"), "[p, dt] = readrecord (file)")));
%! assert (! isempty (strfind (helpOf ("motionmeasures"), "m = motionmeasures (dt, p)")));
%! assert (! isempty (strfind (helpOf ("motionmeasures"), "m = motionmeasures (dt, p1, p2, percentiles)")));

%!test
%! ## Every message that a refused call raises is in the function's help.
%! ## Lines such as "Second/Third/Fourth input argument ..." stand for each.
%! r = 1:4;
%! cases = {
%!   "oscstep",  @() oscstep (1, 2, 3),                 3
%!   "oscstep",  @() oscstep (1, 2, 3, r),              2
%!   "oscstep",  @() oscstep (1, [2, 2], 3, r),         3
%!   "oscstep",  @() oscstep (1, 2, 3, single (r)),     3
%!   "oscstep",  @() oscstep (1, 2, 3, zeros (0, 4)),   3
%!   "oscpeaks", @() oscpeaks (1, 2, 3),                1
%!   "oscpeaks", @() oscpeaks (1, 2, 3, r),             0
%!   "oscpeaks", @() oscpeaks ([], 2, 3, r),            1
%!   "oscpeaks", @() oscpeaks (1, int8 (2), 3, r),      1
%!   "oscpeaks", @() oscpeaks (1, 2, 1i, r),            1
%!   "oscpeaks", @() oscpeaks (1, 2, 3, {r}),           1
%!   "oscpeaks", @() oscpeaks (1, zeros (0, 2), 3, r),  1
%!   "oscpeaks", @() oscpeaks (1, 2, zeros (0, 2), r),  1
%!   "oscpeaks", @() oscpeaks (1, 2, 3, zeros (0, 2)),  1
%!   "oscpeaks", @() oscpeaks (1, 0.05, 1e-12, r),      1
%!   "responsepeaks", @() responsepeaks (1, 2, 3),            1
%!   "responsepeaks", @() responsepeaks (1, 2, 3, r),         0
%!   "responsepeaks", @() responsepeaks ([], 2, 3, r),        1
%!   "responsepeaks", @() responsepeaks (1, int8 (2), 3, r),  1
%!   "responsepeaks", @() responsepeaks (1, 2, zeros (0, 2), r), 1
%!   "responsepeaks", @() responsepeaks (1, 0.05, 1e-12, r),  1
%!   "rotdpeaks", @() rotdpeaks (1, 2, 3, r),           1
%!   "rotdpeaks", @() rotdpeaks (1, 2, 3, r, r),        0
%!   "rotdpeaks", @() rotdpeaks ([], 2, 3, r, r),       1
%!   "rotdpeaks", @() rotdpeaks (1, 2, 3, r, r, int8 (50)), 1
%!   "rotdpeaks", @() rotdpeaks (1, ones (2), 3, r, r), 1
%!   "rotdpeaks", @() rotdpeaks (1, 2, 3, r, [r, 5]),   1
%!   "rotdpeaks", @() rotdpeaks (1, 2, 3, r, r, 101),   1
%!   "rotdpeaks", @() rotdpeaks (1, 0.05, 1e-12, r, r), 1
%!   "motionmeasures", @() motionmeasures (1), 1
%!   "motionmeasures", @() motionmeasures (1, r), 2
%!   "motionmeasures", @() motionmeasures ([], r), 1
%!   "motionmeasures", @() motionmeasures (-1, r), 1
%!   "motionmeasures", @() motionmeasures (1, int8 (r)), 1
%!   "motionmeasures", @() motionmeasures (1, r, ones (2)), 1
%!   "motionmeasures", @() motionmeasures (1, r, [r, 5]), 1
%!   "motionmeasures", @() motionmeasures (1, r, r, {50}), 1
%!   "motionmeasures", @() motionmeasures (1, r, r, 101), 1
%!   "motionmeasures", @() motionmeasures (1, r, "Units"), 1
%!   "motionmeasures", @() motionmeasures (1, r, 1, 50, 2, "g"), 1
%!   "motionmeasures", @() motionmeasures (1, r, "NAME", "g"), 1
%!   "motionmeasures", @() motionmeasures (1, r, ["Units"; "Units"], "g"), 1
%!   "motionmeasures", @() motionmeasures (1, r, "Units", "counts"), 1
%! };
%! for i = 1:rows (cases)
%!   [name, f, nout] = cases{i, :};
%!   msg = raisedBy (name, f, nout);
%!   assert (! isempty (msg), "case %d raised nothing", i);
%!   text = helpOf (name);
%!   for ordinals = {"Second/Third/Fourth", "Second/.../Sixth"}
%!     text = [strrep(text, ordinals{1}, "Second"), strrep(text, ordinals{1}, "Third"), ...
%!             strrep(text, ordinals{1}, "Fourth"), strrep(text, ordinals{1}, "Fifth"), ...
%!             strrep(text, ordinals{1}, "Sixth")];
%!   endfor
%!   assert (! isempty (strfind (text, msg)), "help %s lacks \"%s\"", name, msg);
%! endfor

%!test
%! ## The message beyond 2^31 columns is documented for each list too.
%! assert (! isempty (strfind (helpOf ("oscstep"), "Fourth input argument has more than 2147483647 columns.")));
%! assert (! isempty (strfind (helpOf ("oscpeaks"), "Second/Third/Fourth input argument has more than 2147483647 columns.")));
%! assert (! isempty (strfind (helpOf ("responsepeaks"), "Second/Third/Fourth input argument has more than 2147483647 columns.")));

%!test
%! ## Where a help file is found without its plug-in (a folder earlier on the
%! ## path, or the plug-in not built), help still works and a call says why
%! ## it cannot run; back in the plug-ins' folder the plug-in answers again.
%! ## (A script has no prompt at which Octave would look at the folders
%! ## again by itself, so it is asked to, with rehash.)
%! folder = tempname ();
%! mkdir (folder);
%! here = pwd ();
%! unwind_protect
%!   copyfile (fullfile (plugins, "oscstep.m"), folder);
%!   cd (folder);
%!   rehash ();
%!   assert (! isempty (strfind (helpOf ("oscstep"), fullfile (folder, "oscstep.m"))));
%!   msg = raisedBy ("oscstep", @() oscstep (0.01, 0.05, 1, 1:4), 3);
%!   assert (! isempty (strfind (msg, "the compiled plug-in is not on the path")), msg);
%! unwind_protect_cleanup
%!   cd (here);
%!   delete (fullfile (folder, "oscstep.m"));
%!   rmdir (folder);
%!   rehash ();
%! end_unwind_protect
%! [u, v, a] = oscstep (0.01, 0.05, 1, 1:4);
%! assert (size (u), [1, 4]);
%! assert (which ("oscstep"), fullfile (plugins, "oscstep.mex"));

%!test
%! ## The outcomes users trip over are as the help says, and the help says
%! ## each one (its words, with the help's line breaks taken as blanks).
%! p = [0 1 0 1 0 1 0 1 0];
%! peaks = @(varargin) oscpeaks (varargin{:});
%! cases = {
%!   peaks(0.01, [1, 1.5, NaN], 1, p), [0, 0, 0], "A damping ratio of 1 or more (critical or overdamped) gives 0, and so does a NaN one"
%!   peaks(0.01, 0.9999999, 1, p) > 0, true, "just below 1 (0.9999999) gives the ordinary value"
%!   peaks(NaN, 0.05, 1, p), 0, "A NaN or infinite step gives 0"
%!   peaks(Inf, 0.05, 1, p), 0, "A NaN or infinite step gives 0"
%!   peaks(1, 0.05, 5e-324, p), NaN, "so small that 6.283185308/T overflows (T = 5e-324)"
%!   raisedBy("oscpeaks", @() peaks (1, 0.05, 1e-300, p), 1), "Period too short for the sampling step: over 2147483647 substeps.", "(T = 1e-300 with dt = 1) is refused"
%!   peaks(1e308, 0.05, 1, p), 0, "(dt = 1e308 with T = 1) gives 0"
%!   raisedBy("oscpeaks", @() peaks (1e300, 0.05, 1, p), 1), "Period too short for the sampling step: over 2147483647 substeps.", "(dt = 1e300 with T = 1) is refused"
%!   peaks(0.01, 0.05, -1, p), 0, "A negative period with a positive step gives 0"
%!   peaks(-0.01, 0.05, -1, p) > 0, true, "a negative step gives 0 with a positive period but runs as computed with a negative one"
%! };
%! text = regexprep (helpOf ("oscpeaks"), '\s+', " ");
%! for i = 1:rows (cases)
%!   [got, want, words] = cases{i, :};
%!   assert (isequaln (got, want), "case %d: %s", i, words);
%!   assert (! isempty (strfind (text, words)), "the help does not say: %s", words);
%! endfor
%! ## The column rule and the stability limit come first, before the method.
%! step = helpOf ("oscstep");
%! assert (strfind (step, "Give p as a ROW vector")(1) < strfind (step, "Steps the oscillator")(1));
%! assert (! isempty (strfind (step, "sqrt(3)/pi = 0.5513")));
%! text = helpOf ("oscpeaks");
%! assert (strfind (text, "Give zetas, periods and p as ROW vectors")(1) < strfind (text, "For every damping ratio")(1));
%! assert (isempty (strfind (text, "about 1e-9")));

%!test
%! ## The sign conventions, said where users look: oscstep's a is the
%! ## relative acceleration, p is minus the ground acceleration, and the
%! ## total acceleration is a - p; responsepeaks says what each spectrum is.
%! step = regexprep (helpOf ("oscstep"), '\s+', " ");
%! for words = {"u'' + 2*zeta*w*u' + w^2*u = p(t)", "a = u'' the RELATIVE acceleration", ...
%!              "pass p = -ag", "acceleration is then a - p", "only flips the signs of u, v and a"}
%!   assert (! isempty (strfind (step, words{1})), "help oscstep does not say: %s", words{1});
%! endfor
%! spectra = regexprep (helpOf ("responsepeaks"), '\s+', " ");
%! for words = {"u'' + 2*zeta*w*u' + w^2*u = p(t)", "pass p = -ag", "S.SD displacement spectrum, max|u|", ...
%!              "S.PSV pseudo-velocity, SD*w", "S.PSA pseudo-acceleration, (SD*w)*w", ...
%!              "S.SV relative-velocity spectrum, max|v|", "S.SA absolute (total) acceleration spectrum"}
%!   assert (! isempty (strfind (spectra, words{1})), "help responsepeaks does not say: %s", words{1});
%! endfor

%!test
%! ## The operation order help responsepeaks states for SA is the plug-in's:
%! ## over one record interval of one substep (periods of ten steps or more)
%! ## under a rising ramp from rest, x and v of the only substep end are
%! ## positive, so SD and SV are them; the stated expression of them gives SA
%! ## bit for bit. Another grouping (w^2 formed first) gives other bits for
%! ## some of the cases, so the comparison can tell the orders apart.
%! text = helpOf ("responsepeaks");
%! expr = regexp (text, 'peak of\s+\|([^|]+)\|\s+formed in that order', "tokens", "once");
%! assert (! isempty (expr), "help responsepeaks states no expression for SA");
%! stated = str2func (["@(u, v, w, zeta) " strrep(strrep (expr{1}, "*", ".*"), " ", "")]);
%! other = @(u, v, w, zeta) (w .* w) .* u + ((2 * zeta) .* w) .* v;
%! rand ("seed", 3);
%! zetas = [0, 0.01, 0.05, 0.1, 0.2, 0.37, 0.7, 0.9];
%! periods = 0.1 * (1 + 20 * rand (1, 40));
%! S = responsepeaks (0.01, zetas, periods, [0, 1]);
%! w = 6.283185308 ./ periods(:);
%! assert (all (S.SD(:) > 0 & S.SV(:) > 0));
%! want = abs (stated (S.SD, S.SV, w, zetas));
%! assert (isequal (typecast (S.SA(:), "uint64"), typecast (want(:), "uint64")));
%! assert (! isequal (S.SA, abs (other (S.SD, S.SV, w, zetas))));

%!test
%! ## Every help file's See also line names every other function of the
%! ## package (release/INDEX).
%! index = fileread (fullfile (getenv ("OSC_SOURCE_DIR"), "release", "INDEX"));
%! functions = regexp (index, '(?<=\n )[a-z_0-9]+', "match");
%! for f = functions
%!   text = regexprep (helpOf (f{1}), '\s+', " ");
%!   seeAlso = regexp (text, "See also ([A-Z_0-9, ]+)\\.", "tokens", "once");
%!   assert (! isempty (seeAlso), "help %s has no See also line", f{1});
%!   named = strtrim (strsplit (seeAlso{1}, ","));
%!   want = upper (setdiff (functions, f));
%!   assert (isempty (setdiff (want, named)), "help %s does not name %s", f{1}, ...
%!           strjoin (setdiff (want, named), ", "));
%! endfor
