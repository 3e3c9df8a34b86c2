%BUILD_PLUGINS  Build the plug-ins with the host's own mex command.
%
%   build_plugins
%
%   Run at the Octave or MATLAB prompt in this folder (or with it on the
%   path) of a copy of the sources.  Compiles the core library's files, those
%   that ../core/sources.txt lists, each with the extra flags listed there;
%   then ../mex/host_arrays.cpp and the gateway of each plug-in that
%   ../mex/plugins.txt names; and links each plug-in into this folder,
%   beside its help file, with the host's extension (.mex in Octave, mexext
%   in MATLAB).  The object files go to a temporary folder beside them that
%   is removed.
%
%   The host's mex command runs the compiler through a shell (Octave's
%   through two), which would read a path's quotes, $, backquotes or ; as
%   its own.  So the build runs from this folder and names every file by a
%   path of its own making relative to it (../core/..., ../mex/...), and the
%   folder the sources are in may be named anything.
%
%   Every floating-point operation must be rounded to double on its own, as
%   the CMake build does it:
%     GCC and Clang (Octave, MATLAB on Linux and macOS, MinGW on Windows):
%       -std=c++17 -ffp-contract=off -fno-fast-math
%       -fno-unsafe-math-optimizations, and -msse2 -mfpmath=sse on 32-bit x86
%     Microsoft Visual C++ (MATLAB on Windows): /std:c++17 /fp:strict, and
%       /arch:SSE2 on 32-bit x86
%   Octave's mex command takes them through the CXXFLAGS environment
%   variable (restored afterwards); MATLAB's through CXXFLAGS or COMPFLAGS
%   on its command line.
%
%   The CMake build (bash scripts/build.sh) is the reference build; this
%   script is for building inside the host.  MATLAB needs a C++ compiler
%   chosen with mex -setup C++.
%
%   See also OSCSTEP, OSCPEAKS, RESPONSEPEAKS, ROTDPEAKS, MOTIONMEASURES.

function build_plugins ()
  here = fileparts (mfilename ('fullpath'));
  onOctave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  [x86, x86_32] = processorFamily (onOctave);
  sources = coreSources (fullfile (fileparts (here), 'core', 'sources.txt'), x86);

  % Every path given to mex from here on is relative to this folder and
  % made of letters, digits, '.', '_', '-' and '/' only.
  oldFolder = pwd ();
  cd (here);
  restoreFolder = onCleanup (@() cd (oldFolder));
  coreDir = '../core';
  gatewayDir = '../mex';
  [~, suffix] = fileparts (tempname ());
  suffix(~isstrprop (suffix, 'alphanum')) = '_';
  objDir = ['build_plugins_objects_' suffix];
  mkdir (objDir);
  removeObjects = onCleanup (@() removeFolder (fullfile (here, objDir)));

  if (onOctave)
    compiler = 'gcc';
    % Octave's own flags, or the user's CXXFLAGS, without any that would
    % let the compiler reorder or fuse operations (or link in the start-up
    % code that flushes subnormals to zero in the whole host process).
    baseFlags = regexprep (strtrim (mkoctfile ('-p', 'CXXFLAGS')), ...
                           '(^|\s)(-ffast-math|-Ofast|-funsafe-math-optimizations|-ffp-contract=\S+)(?=\s|$)', '');
    oldFlags = getenv ('CXXFLAGS');
    restoreFlags = onCleanup (@() restoreEnv ('CXXFLAGS', oldFlags));
  else
    config = mex.getCompilerConfigurations ('C++', 'Selected');
    if (isempty (config))
      error ('build_plugins: no C++ compiler is selected; run mex -setup C++ first.');
    end
    if (strncmpi (config(1).Manufacturer, 'Microsoft', 9))
      compiler = 'msvc';
    else
      compiler = 'gcc';
    end
    baseFlags = '';
  end
  common = commonFlags (compiler, x86_32);
  include = ['-I' coreDir];

  objects = {};
  for i = 1:numel (sources)
    extra = translateFlags (compiler, sources(i).flags, x86_32, sources(i).file);
    objects{end+1} = compileObject (onOctave, compiler, baseFlags, [common extra], include, ...
                                    [coreDir '/' sources(i).file], objDir);
  end
  objects{end+1} = compileObject (onOctave, compiler, baseFlags, common, include, ...
                                  [gatewayDir '/host_arrays.cpp'], objDir);

  names = pluginNames (fullfile (fileparts (here), 'mex', 'plugins.txt'));
  for i = 1:numel (names)
    gateway = [gatewayDir '/' names{i} '.cpp'];
    if (onOctave)
      setenv ('CXXFLAGS', [baseFlags common]);
      % Octave opens plug-ins into one global symbol scope: with GNU ld each
      % exports mexFunction only (mexfunction.map), as the CMake build does.
      exports = {};
      if (isunix () && ~ismac ())
        exports = {['-Wl,--version-script=' gatewayDir '/mexfunction.map']};
      end
      mex (include, gateway, objects{:}, exports{:}, '-o', [names{i} '.mex']);
    else
      mex (include, hostFlags (compiler, common), gateway, objects{:}, ...
           '-outdir', '.', '-output', names{i});
    end
  end
  % The host may have listed this folder before the plug-ins existed and
  % would still find the help files in their place.
  rehash ();
  if (onOctave)
    ext = 'mex';
  else
    ext = mexext ();
  end
  fprintf ('build_plugins: built %s in %s\n', listOf (strcat (names, ['.' ext])), here);
end

% Whether the host runs on an x86 processor, and whether in 32-bit code.
function [x86, x86_32] = processorFamily (onOctave)
  if (onOctave)
    arch = computer ();
    x86_32 = ~isempty (regexp (arch, '^i[3-6]86', 'once'));
    x86 = x86_32 || ~isempty (regexp (arch, '^x86_64', 'once'));
  else
    arch = computer ('arch');
    x86_32 = any (strcmp (arch, {'win32', 'glnx86'}));
    x86 = ~strcmp (arch, 'maca64');
  end
end

% The core's files and their extra flags, from the list that the CMake build
% also reads: one file a line, a leading word x86 for x86-only files.
function sources = coreSources (manifest, x86)
  fid = fopen (manifest, 'r');
  if (fid < 0)
    error ('build_plugins: cannot read %s.', manifest);
  end
  text = fread (fid, Inf, '*char').';
  fclose (fid);
  lines = regexp (text, '\r?\n', 'split');
  sources = struct ('file', {}, 'flags', {});
  for i = 1:numel (lines)
    words = regexp (lines{i}, '\S+', 'match');
    if (isempty (words) || words{1}(1) == '#')
      continue;
    end
    if (strcmp (words{1}, 'x86'))
      words = words(2:end);
      if (~x86)
        continue;
      end
    end
    sources(end+1) = struct ('file', words{1}, 'flags', {words(2:end)});
  end
end

% "a, b and c" of the names in a cell.
function text = listOf (names)
  text = names{end};
  if (numel (names) > 1)
    text = [sprintf('%s, ', names{1:end-2}), names{end-1}, ' and ', names{end}];
  end
end

% The plug-ins' names, one a line of the list (# starts a comment).
function names = pluginNames (list)
  fid = fopen (list, 'r');
  if (fid < 0)
    error ('build_plugins: cannot read %s.', list);
  end
  text = fread (fid, Inf, '*char').';
  fclose (fid);
  names = regexp (text, '(?<=^|\n)[a-z_0-9]+(?=\r?(\n|$))', 'match');
end

% The flags every file gets, each with a leading blank.
function flags = commonFlags (compiler, x86_32)
  if (strcmp (compiler, 'msvc'))
    flags = ' /std:c++17 /fp:strict';
    if (x86_32)
      flags = [flags ' /arch:SSE2'];
    end
  else
    flags = ' -std=c++17 -ffp-contract=off -fno-fast-math -fno-unsafe-math-optimizations';
    if (x86_32)
      flags = [flags ' -msse2 -mfpmath=sse'];
    end
  end
end

% A file's extra flags from the list, in GCC spelling, for this compiler.
function flags = translateFlags (compiler, gccFlags, x86_32, file)
  flags = '';
  for i = 1:numel (gccFlags)
    flag = gccFlags{i};
    if (strcmp (compiler, 'msvc'))
      switch (flag)
        case '-mavx'
          flag = '/arch:AVX';
        case '-mavx2'
          flag = '/arch:AVX2';
        case '-mavx512f'
          flag = '/arch:AVX512';
        case {'-msse2', '-mfpmath=sse'}
          % SSE2 is the default on x86-64 and in the common flags on 32-bit x86.
          flag = '';
        otherwise
          error ('build_plugins: the flag %s of %s has no Visual C++ spelling here.', flag, file);
      end
    end
    if (~isempty (flag))
      flags = [flags ' ' flag];
    end
  end
end

% The command-line argument that hands MATLAB's mex the compiler flags.
function arg = hostFlags (compiler, flags)
  if (strcmp (compiler, 'msvc'))
    arg = ['COMPFLAGS=$COMPFLAGS' flags];
  else
    arg = ['CXXFLAGS=$CXXFLAGS' flags];
  end
end

% Compiles one file into objDir and returns the object's path.
function object = compileObject (onOctave, compiler, baseFlags, flags, include, source, objDir)
  [~, base] = fileparts (source);
  if (onOctave)
    object = [objDir '/' base '.o'];
    setenv ('CXXFLAGS', [baseFlags flags]);
    mex ('-c', include, source, '-o', object);
  else
    before = dir (objDir);
    mex ('-c', include, hostFlags (compiler, flags), source, '-outdir', objDir);
    after = dir (objDir);
    made = setdiff ({after.name}, {before.name});
    if (numel (made) ~= 1)
      error ('build_plugins: compiling %s left no single object file.', source);
    end
    object = [objDir '/' made{1}];
  end
end

function restoreEnv (name, value)
  if (isempty (value))
    unsetenv (name);
  else
    setenv (name, value);
  end
end

function removeFolder (folder)
  files = dir (folder);
  for i = 1:numel (files)
    if (~files(i).isdir)
      delete (fullfile (folder, files(i).name));
    end
  end
  rmdir (folder);
end
