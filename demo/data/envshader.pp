#version 110
// Soap film over the sky. The frame blends with (source colour, destination colour): each factor scales
// its own operand, so what reaches the screen is c * c + behind * behind. The shader decides what the film
// should look like - the sky behind it, dimmed a little, plus the sky it reflects, coloured by thin-film
// interference and stronger at grazing angles - and solves for the c that the blend turns into that. Where
// the wanted colour is darker than behind * behind the film cannot darken it further and adds nothing.

uniform sampler2D film;
uniform samplerCube sky;

varying vec3 normal;
varying vec3 incident;
varying vec3 place;

void main()
{
    vec3 n = normalize(normal);
    vec3 i = normalize(incident);
    float facing = dot(n, i);
    // Seen from behind: the film has two faces.
    if (facing > 0.0) {
        n = -n;
        facing = -facing;
    }
    float cosine = clamp(-facing, 0.0, 1.0);
    float fresnel = 0.04 + 0.96 * pow(1.0 - cosine, 5.0);
    float strength = 0.3 + 0.5 * fresnel;

    // The film's thickness varies over its surface; a slanted view sees a longer path, shifting the bands.
    vec2 where = place.xy * 0.0025 + vec2(0.5, 0.5 + 0.12 * (1.0 - cosine));
    vec3 interference = texture2D(film, where).rgb;
    // Richer colours than the texture's pastels, so that bright reflections stay coloured.
    interference = clamp(mix(vec3(dot(interference, vec3(0.3333))), interference, 1.35), 0.0, 1.0);

    vec3 behind = textureCube(sky, i).rgb;
    vec3 reflection = textureCube(sky, reflect(i, n)).rgb;
    vec3 wanted = behind * (1.0 - 0.5 * strength) + reflection * interference * strength * 0.9;
    wanted = clamp(wanted, 0.0, 1.0);
    vec3 colour = sqrt(max(wanted - behind * behind, 0.0));
    gl_FragColor = vec4(colour, 1.0);
}
