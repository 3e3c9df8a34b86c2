## The Octave package as a user installs it, run by release_test.sh in a
## throw-away home with a hostile CXXFLAGS in the environment:
##   installed_package (tarball, prefix, reference_plugin_dir)
## installs it into PREFIX (pkg install -local), loads it, prints its help
## and runs its tests (pkg test), compares its plug-ins bit for bit with the
## CMake-built ones in REFERENCE_PLUGIN_DIR on release_cases, and uninstalls
## it. Raises an error at the first failure.
function installed_package (tarball, prefix, reference)
  pkg ("prefix", fullfile (prefix, "share"), fullfile (prefix, "lib"));
  pkg ("local_list", fullfile (prefix, "octave_packages"));
  ## Nothing outside PREFIX is read or written, even when run as root (for
  ## whom pkg would otherwise rewrite the system's list on uninstall).
  pkg ("global_list", fullfile (prefix, "global_packages"));
  pkg ("install", "-local", tarball);
  pkg ("load", "oscspectra");

  ## The plug-ins are the package's, each beside its help file.
  for name = {"oscstep", "oscpeaks"}
    file = which (name{1});
    assert (strncmp (file, prefix, numel (prefix)), "%s is %s", name{1}, file);
    [folder, ~, ext] = fileparts (file);
    assert (ext, ".mex");
    assert (exist (fullfile (folder, [name{1} ".m"]), "file") == 2);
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
  assert (! isempty (strfind (text, "oscspectra 1.")), text);

  ## The package's own tests, as a user runs them.
  text = evalc ("pkg test oscspectra");
  printf ("%s", text);
  passed = regexp (text, 'PASS\s+(\d+)', "tokens", "once");
  failed = regexp (text, 'FAIL\s+(\d+)', "tokens", "once");
  assert (! isempty (passed) && str2double (passed{1}) > 0, "pkg test ran no test");
  assert (isempty (failed) || str2double (failed{1}) == 0, "pkg test: %s failed", failed{1});

  ## The same bits as the CMake-built plug-ins, copied under other names so
  ## that both builds are loaded side by side.
  here = tempname ();
  mkdir (here);
  copyfile (fullfile (reference, "oscstep.mex"), fullfile (here, "ref_oscstep.mex"));
  copyfile (fullfile (reference, "oscpeaks.mex"), fullfile (here, "ref_oscpeaks.mex"));
  addpath (here);
  got = release_cases (@oscstep, @oscpeaks);
  want = release_cases (@ref_oscstep, @ref_oscpeaks);
  for i = 1:numel (want)
    assert (isequal (got{i}, want{i}), "case %d differs from the CMake build", i);
  endfor
  printf ("%d cases: the installed plug-ins give the CMake build's bits\n", numel (want));
  ## No plug-in switched the process to flushing subnormals to zero.
  x = realmin ();
  assert (x / 4 > 0 && (x / 4) * 4 == x, "subnormals are flushed to zero");
  rmpath (here);
  clear ref_oscstep ref_oscpeaks;
  confirm_recursive_rmdir (false, "local");
  rmdir (here, "s");

  pkg ("unload", "oscspectra");
  pkg ("uninstall", "-local", "oscspectra");
  listed = pkg ("list");
  assert (! any (cellfun (@(d) strcmp (d.name, "oscspectra"), listed)));
  printf ("installed, tested, compared and uninstalled\n");
endfunction
