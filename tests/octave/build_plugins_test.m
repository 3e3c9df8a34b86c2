## Tests of the build from inside the host: build_plugins run at Octave's
## prompt in a copy of the sources gives plug-ins that answer with the same
## bits as the CMake-built ones. The copy is in a folder whose name holds
## what a shell would run or split on (command substitutions, quotes, blanks,
## ;): Octave's mex command goes through a shell, and nothing may run.

## Copies the sources that a user has (core/, mex/ and inst/) into a new
## folder of that name inside `parent`, without any plug-in or object file
## already built in the tree.
## Octave's copyfile goes through a shell too: the copy is made under a plain
## name and then renamed (a system call, no shell).
%!function root = copySources (source, parent)
%!  root = fullfile (parent, "a$(touch PWNED1)b'c d;e`touch PWNED2`\"f");
%!  plain = fullfile (parent, "plain");
%!  mkdir (parent);
%!  mkdir (plain);
%!  for sub = {"core", "mex", "inst"}
%!    copyfile (fullfile (source, sub{1}), fullfile (plain, sub{1}));
%!    for junk = {"*.mex", "*.o", "*.oct"}
%!      files = glob (fullfile (plain, sub{1}, junk{1}));
%!      if (! isempty (files))
%!        delete (files{:});
%!      endif
%!    endfor
%!  endfor
%!  [ok, msg] = rename (plain, root);
%!  assert (ok == 0, msg);
%!endfunction

## The copy and the user's CXXFLAGS the tests set, gone.
%!function removeCopy (parent)
%!  unsetenv ("CXXFLAGS");
%!  remove_tree (parent);
%!endfunction

## Every file or folder under `folder` whose name starts with PWNED.
%!function found = pwned (folder)
%!  found = {};
%!  for e = dir (folder).'
%!    if (any (strcmp (e.name, {".", ".."})))
%!      continue;
%!    endif
%!    path = fullfile (folder, e.name);
%!    if (strncmp (e.name, "PWNED", 5))
%!      found{end+1} = path;
%!    endif
%!    if (e.isdir)
%!      found = [found, pwned(path)];
%!    endif
%!  endfor
%!endfunction

## The outputs of the same calls made to whichever plug-ins the path finds.
%!function out = runCases (records)
%!  out = {};
%!  for r = 1:numel (records)
%!    p = records{r}{1};
%!    dt = records{r}{2};
%!    for c = {{0.05, 1.0}, {0, 0.05}, {0.2, 3}, {0.05, 0}, {0.02, 0.37}}
%!      [u, v, a] = oscstep (dt, c{1}{:}, p);
%!      out{end+1} = [u; v; a];
%!    endfor
%!    periods = [logspace(-2, 1, 40), 0, -1, 1e-3, 2e6 * dt];
%!    out{end+1} = oscpeaks (dt, [0, 0.02, 0.05, 0.2, 1, 1.5], periods, p);
%!    out{end+1} = rotdpeaks (dt, [0, 0.05, 1], periods, p, 0.3 * p(end:-1:1), [0, 37.5, 50, 100]);
%!    S = responsepeaks (dt, [0, 0.02, 0.05, 0.2, 1, 1.5], periods, p);
%!    out{end+1} = [S.SD, S.PSV, S.PSA, S.SV, S.SA];
%!    m = motionmeasures (dt, p, 0.3 * p(end:-1:1), [0, 37.5, 50, 100], 'Units', 'gal');
%!    out{end+1} = [m.PGA, m.PGV, m.PGD, m.CAV, m.AI, m.D5_75, m.D5_95, ...
%!                  cell2mat(struct2cell (motionmeasures (dt, p))).'];
%!  endfor
%!  try
%!    oscpeaks (1, 0.05, 1e-12, [0, 1]);
%!  catch err
%!    out{end+1} = err.message;
%!  end_try_catch
%!endfunction

%!shared parent, root, log, plugins, oldFlags, records, cleanup
%! plugins = getenv ("OSC_PLUGIN_DIR");
%! parent = tempname ();
%! ## The copy and the user's CXXFLAGS below go when the file is done.
%! cleanup = onCleanup (@() removeCopy (parent));
%! root = copySources (getenv ("OSC_SOURCE_DIR"), parent);
%! ## A user's CXXFLAGS that asks for fast-math: the build must not take it,
%! ## and must leave the variable as it found it.
%! oldFlags = "-O1 -ffast-math -g";
%! setenv ("CXXFLAGS", oldFlags);
%! here = pwd ();
%! unwind_protect
%!   cd (fullfile (root, "inst"));
%!   log = evalc ("build_plugins ()");
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect
%! dt = 0.01;
%! t = (0:2999) * dt;
%! p = exp (-0.3 * t) .* (sin (7 * t) + 0.5 * sin (23 * t + 1));
%! ## The same shape scaled into the subnormal range, where a build that
%! ## flushed subnormals to zero would differ.
%! records = {{p, dt}, {1e-305 * p, dt}};
%! peer = fullfile (getenv ("OSC_DATA_DIR"), "peer", "RSN8883_14383980_13849360.AT2");
%! if (exist (peer, "file"))
%!   [q, dtq] = readrecord (peer);
%!   records{end+1} = {q, dtq};
%! endif

%!test
%! ## The plug-ins are left beside their help files, and nothing else.
%! ## One for each name of mex/plugins.txt.
%! names = plugin_names ();
%! built = strcat (names, ".mex");
%! assert (! isempty (strfind (log, ["built " strjoin(built(1:end-1), ", ") " and " built{end}])), log);
%! made = setdiff (cellstr (ls (fullfile (root, "inst"))), ...
%!                 cellstr (ls (fullfile (getenv ("OSC_SOURCE_DIR"), "inst"))));
%! assert (sort (made), sort (built(:)));
%! assert (getenv ("CXXFLAGS"), oldFlags);

%!test
%! ## The same bits from the host-built and the CMake-built plug-ins; the
%! ## CMake-built ones run first, before the other build is ever loaded.
%! assert (which ("oscstep"), fullfile (plugins, "oscstep.mex"));
%! assert (which ("oscpeaks"), fullfile (plugins, "oscpeaks.mex"));
%! assert (which ("rotdpeaks"), fullfile (plugins, "rotdpeaks.mex"));
%! assert (which ("responsepeaks"), fullfile (plugins, "responsepeaks.mex"));
%! want = runCases (records);
%! addpath (fullfile (root, "inst"), "-begin");
%! unwind_protect
%!   rehash ();
%!   assert (which ("oscstep"), fullfile (root, "inst", "oscstep.mex"));
%!   assert (which ("oscpeaks"), fullfile (root, "inst", "oscpeaks.mex"));
%!   assert (which ("rotdpeaks"), fullfile (root, "inst", "rotdpeaks.mex"));
%!   assert (which ("responsepeaks"), fullfile (root, "inst", "responsepeaks.mex"));
%!   got = runCases (records);
%! unwind_protect_cleanup
%!   rmpath (fullfile (root, "inst"));
%!   rehash ();
%! end_unwind_protect
%! assert (which ("oscstep"), fullfile (plugins, "oscstep.mex"));
%! assert (numel (got), numel (want));
%! for i = 1:numel (want) - 1
%!   assert (isequal (typecast (got{i}(:), "uint64"), typecast (want{i}(:), "uint64")), ...
%!           "case %d differs", i);
%! endfor
%! assert (got{end}, want{end});

%!test
%! ## help in the built folder shows the help file for the plug-in it calls.
%! here = pwd ();
%! unwind_protect
%!   cd (fullfile (root, "inst"));
%!   rehash ();
%!   text = evalc ("help oscpeaks");
%! unwind_protect_cleanup
%!   cd (here);
%!   rehash ();
%! end_unwind_protect
%! assert (! isempty (strfind (text, fullfile (root, "inst", "oscpeaks.mex"))));
%! assert (! isempty (strfind (text, "S = oscpeaks (dt, zetas, periods, p)")));

%!test
%! ## Nothing ran: no PWNED file where the build ran, where the test runs, or
%! ## anywhere in the copy.
%! found = [pwned(parent), pwned(pwd ())];
%! assert (isempty (found), "created: %s", strjoin (found, ", "));
