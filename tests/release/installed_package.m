## The Octave package as a user installs it, run by release_test.sh in a
## throw-away home with a hostile CXXFLAGS in the environment:
##   installed_package (tarball, prefix, reference_plugin_dir, want_file)
## installs it into PREFIX (pkg install -local), loads it, reads its help and
## NEWS, runs its tests (pkg test), checks that it has every plug-in of
## REFERENCE_PLUGIN_DIR (the CMake build) and that each exports mexFunction
## alone, compares its results on release_cases bit for bit with those of
## the CMake-built plug-ins saved in WANT_FILE, and uninstalls it. Raises an
## error at the first failure.
function installed_package (tarball, prefix, reference, want_file)
  pkg ("prefix", fullfile (prefix, "share"), fullfile (prefix, "lib"));
  pkg ("local_list", fullfile (prefix, "octave_packages"));
  ## Nothing outside PREFIX is read or written, even when run as root (for
  ## whom pkg would otherwise rewrite the system's list on uninstall).
  pkg ("global_list", fullfile (prefix, "global_packages"));
  pkg ("install", "-local", tarball);
  pkg ("load", "oscspectra");

  ## Every plug-in of the CMake build is the package's, each beside its help
  ## file.
  built = glob (fullfile (reference, "*.mex"));
  assert (numel (built) >= 2, "no plug-ins in %s", reference);
  names = cellfun (@(f) nthargout (2, @fileparts, f), built, "UniformOutput", false);
  for i = 1:numel (names)
    name = names{i};
    file = which (name);
    assert (strncmp (file, prefix, numel (prefix)), "%s is %s", name, file);
    [folder, ~, ext] = fileparts (file);
    assert (ext, ".mex");
    assert (exist (fullfile (folder, [name ".m"]), "file") == 2);
    ## Its one exported symbol (Octave opens plug-ins into one global scope).
    nm = getenv ("NM");
    if (isempty (nm))
      nm = "nm";
    endif
    [status, out] = system (sprintf ("'%s' -D --defined-only '%s'", nm, file));
    assert (status, 0);
    symbols = regexp (strtrim (out), '\S+$', "match", "lineanchors");
    assert (isequal (symbols, {"mexFunction"}), "%s exports %s", file, out);
  endfor
  text = evalc ("help oscpeaks");
  assert (! isempty (strfind (text, "S = oscpeaks (dt, zetas, periods, p)")), text);
  text = evalc ("news oscspectra");
  installed = pkg ("list", "oscspectra");
  assert (! isempty (strfind (text, ["oscspectra " installed{1}.version])), text);

  ## The package's own tests, as a user runs them.
  text = evalc ("pkg test oscspectra");
  printf ("%s", text);
  passed = regexp (text, 'PASS\s+(\d+)', "tokens", "once");
  failed = regexp (text, 'FAIL\s+(\d+)', "tokens", "once");
  assert (! isempty (passed) && str2double (passed{1}) > 0, "pkg test ran no test");
  assert (isempty (failed) || str2double (failed{1}) == 0, "pkg test: %s failed", failed{1});

  ## The same bits as the CMake-built plug-ins, whose results
  ## release_test.sh saved from a session of their own.
  got = release_cases (@oscstep, @oscpeaks);
  load (want_file, "r");
  assert (numel (got), numel (r));
  for i = 1:numel (r)
    assert (isequal (got{i}, r{i}), "case %d differs from the CMake build", i);
  endfor
  printf ("%d cases: the installed plug-ins give the CMake build's bits\n", numel (r));
  ## No plug-in switched the process to flushing subnormals to zero.
  x = realmin ();
  assert (x / 4 > 0 && (x / 4) * 4 == x, "subnormals are flushed to zero");

  pkg ("unload", "oscspectra");
  pkg ("uninstall", "-local", "oscspectra");
  listed = pkg ("list");
  assert (! any (cellfun (@(d) strcmp (d.name, "responsepeaks"), listed)));
  printf ("installed, tested, compared and uninstalled\n");
endfunction
