## Calls a plug-in through the stand-in host's harness (standin_harness)
## instead of a real host, so that the Octave test files can run against other
## builds of the gateways: the 32-bit Windows ones under Wine, or native ones
## built against our own host declarations.
##   out = standin_call (name, nout, arg1, arg2, ...)
## returns the outputs as a cell (nout of them; when nout is 0, the first one
## if the plug-in assigned it) and raises the plug-in's message as Octave does
## for a MEX file, prefixed with the function's name (once: not where the
## message begins with it already). The plug-in is the file
## OSC_STANDIN_PLUGINS names with name for "*", e.g. "/b/windows/*.mexw32".
function out = standin_call (name, nout, varargin)
  persistent loaded = struct ();
  lines = {};
  if (! isfield (loaded, name))
    plugins = getenv ("OSC_STANDIN_PLUGINS");
    if (isempty (plugins))
      error ("standin_call: OSC_STANDIN_PLUGINS is not set");
    endif
    lines{end+1} = sprintf ("load %s %s", name,
                            standin_harness ("path", strrep (plugins, "*", name)));
  endif
  lines{end+1} = sprintf ("call %s %d %d", name, nout, numel (varargin));
  for k = 1:numel (varargin)
    lines{end+1} = array_line (varargin{k});
  endfor
  reply = standin_harness (lines);
  if (! isfield (loaded, name))
    if (! strcmp (reply{1}, ["loaded " name]))
      error ("standin_call: %s", reply{1});
    endif
    loaded.(name) = true;
    reply(1) = [];
  endif
  ## What the plug-in printed, and its warnings, shown as the host shows them.
  if (strncmp (reply{1}, "printed ", 8))
    printf ("%s", unescape (reply{1}(9:end)));
    reply(1) = [];
  endif
  while (strncmp (reply{1}, "warned ", 7))
    [id, text] = strtok (reply{1}(8:end));
    text = unescape (text(2:end));
    if (strcmp (id, "-"))
      warning ("%s", text);
    else
      warning (id, "%s", text);
    endif
    reply(1) = [];
  endwhile
  [word, rest] = strtok (reply{1});
  switch (word)
    case "raised"
      ## With the function's name once, as either host shows it: a
      ## Windows plug-in's own messages begin with it (MATLAB adds none).
      text = unescape (rest(2:end));
      if (! strncmp (text, [name ": "], numel (name) + 2))
        text = [name ": " text];
      endif
      error ("%s", text);
    case "returned"
      slots = str2double (rest);
      outputs = cell (1, slots);
      at = 2;
      for k = 1:slots
        [outputs{k}, at] = parse_output (reply, at);
      endfor
      assigned = ! cellfun (@(o) isequal (o, "none"), outputs);
      if (nout == 0)
        out = outputs(assigned(1));
      elseif (all (assigned(1:nout)))
        out = outputs(1:nout);
      else
        error ("%s: output %d not assigned", name, find (! assigned, 1));
      endif
    otherwise
      error ("standin_call: %s", reply{1});
  endswitch
endfunction

## One argument as the harness reads it: kind, class, rows, columns (every
## dimension past the first, as the host counts them), real or complex,
## values; a cell's elements after it, each as an argument.
function line = array_line (x)
  if (iscell (x))
    cls = "cell";
  elseif (isstruct (x))
    cls = "struct";
  elseif (is_function_handle (x))
    cls = "function";
  elseif (isnumeric (x) || islogical (x) || ischar (x))
    cls = class (x);
  else
    error ("standin_call: no stand-in for class %s", class (x));
  endif
  dims = size (x);
  part = "real";
  if (isnumeric (x) && iscomplex (x))
    part = "complex";
  endif
  head = sprintf ("%s %d %d %s", cls, dims(1), prod (dims(2:end)), part);
  if (issparse (x))
    [i, j, v] = find (x);
    i = i(:) - 1;
    j = j(:) - 1;
    v = double (v(:));
    line = sprintf ("sparse %s %d", head, numel (v));
    for k = 1:numel (v)
      line = [line sprintf(" %d %d", i(k), j(k)) hex_words(real (v(k)))];
      if (strcmp (part, "complex"))
        line = [line hex_words(imag (v(k)))];
      endif
    endfor
  elseif (strcmp (cls, "cell"))
    ## Its elements follow, in column order, each as an argument.
    line = ["full " head];
    for k = 1:numel (x)
      line = [line " " array_line(x{k})];
    endfor
  elseif (strcmp (cls, "struct") || strcmp (cls, "function"))
    line = ["full " head];
  else
    v = double (x(:));
    values = real (v);
    if (strcmp (part, "complex"))
      values = [values; imag(v)];
    endif
    line = ["full " head hex_words(values)];
  endif
endfunction

function text = hex_words (v)
  if (isempty (v))
    text = "";
  else
    h = [repmat(" ", numel (v), 1), num2hex(v)].';
    text = h(:).';
  endif
endfunction

## The output whose first line is reply{at}, and the line after it: an
## array line, a char line, or a struct or cell line followed by the lines
## of its values.
function [a, at] = parse_output (reply, at)
  line = reply{at};
  at += 1;
  if (strncmp (line, "char ", 5))
    head = str2double (strsplit (line, " "));
    a = char (reshape (head(4:end), head(2), head(3)));
    if (head(2) * head(3) == 0)
      a = char (zeros (head(2), head(3)));
    endif
    return;
  endif
  if (strncmp (line, "cell ", 5))
    head = str2double (strsplit (line, " "));
    a = cell (head(2), head(3));
    for k = 1:numel (a)
      if (strcmp (reply{at}, "empty"))
        at += 1;
      else
        [a{k}, at] = parse_output (reply, at);
      endif
    endfor
    return;
  endif
  if (strncmp (line, "struct ", 7))
    head = strsplit (line, " ");
    r = str2double (head{2});
    c = str2double (head{3});
    names = head(5:4+str2double (head{4}));
    a = struct ();
    if (r * c != 1)
      a = repmat (cell2struct (cell (numel (names), 1), names, 1), r, c);
    endif
    for k = 1:r*c
      for f = 1:numel (names)
        if (strcmp (reply{at}, "empty"))
          value = [];
          at += 1;
        else
          [value, at] = parse_output (reply, at);
        endif
        a(k).(names{f}) = value;
      endfor
    endfor
    if (r * c == 0)
      a = repmat (cell2struct (cell (numel (names), 1), names, 1), r, c);
    endif
    return;
  endif
  a = parse_array (line);
endfunction

function a = parse_array (line)
  if (strcmp (line, "none"))
    a = "none";
    return;
  endif
  ## "full double ROWS COLS real|complex", then " " and 16 hex digits a value.
  spaces = find (line(1:min (end, 120)) == " ", 5);
  if (numel (spaces) == 5)
    head = strsplit (line(1:spaces(5)-1), " ");
    rest = line(spaces(5):end);
  else
    head = strsplit (line, " ");
    rest = "";
  endif
  if (numel (head) != 5)
    error ("standin_call: unexpected output %s", line(1:min (end, 80)));
  endif
  [kind, cls, r, c, part] = head{:};
  if (! strcmp (kind, "full") || ! strcmp (cls, "double") || mod (numel (rest), 17) != 0)
    error ("standin_call: unexpected output %s", line(1:min (end, 80)));
  endif
  r = str2double (r);
  ## "D2xD3..." for an output of more than two dimensions.
  trailing = str2double (strsplit (c, "x"));
  c = prod (trailing);
  v = zeros (0, 1);
  if (! isempty (rest))
    digits = reshape (rest, 17, []).';
    v = hex2num (digits(:, 2:end));
  endif
  if (strcmp (part, "complex"))
    v = complex (v(1:r*c), v(r*c+1:end));
  endif
  a = reshape (v, [r, trailing]);
endfunction

## The message as the plug-in raised it: "\\" and "\n" back to "\" and a newline.
function text = unescape (escaped)
  text = "";
  k = 1;
  while (k <= numel (escaped))
    if (escaped(k) == "\\" && k < numel (escaped))
      k += 1;
      if (escaped(k) == "n")
        text(end+1) = "\n";
      else
        text(end+1) = escaped(k);
      endif
    else
      text(end+1) = escaped(k);
    endif
    k += 1;
  endwhile
endfunction
